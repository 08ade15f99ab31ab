return "/modules/a/d.e"
