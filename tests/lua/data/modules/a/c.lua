return "/modules/a/c"
