error("raised in script")
