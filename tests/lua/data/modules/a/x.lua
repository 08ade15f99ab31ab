return "/modules/a/x"
