ran[#ran + 1] = "beta"
