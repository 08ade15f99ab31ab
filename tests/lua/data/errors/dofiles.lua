-- The error of a script run by dofiles reaches the caller unchanged.
return pcall(dofiles, "/errors/raising")
