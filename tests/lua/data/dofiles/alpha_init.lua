ran[#ran + 1] = "alpha_init"
