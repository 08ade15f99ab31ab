return "/c"
