ran[#ran + 1] = "sub/delta"
