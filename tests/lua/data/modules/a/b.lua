-- Loads its neighbours by relative names.
results = {}
results.c1 = dofile("c")
results.c2 = dofile("c.lua")
results.root = dofile("/c.lua")
results.x = require("x")
results.dotted = require("d.e")
results.loadfile = loadfile("c")()
results.sourceDir = sourceDir()
