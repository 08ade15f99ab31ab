ran[#ran + 1] = "sub/gamma_init"
