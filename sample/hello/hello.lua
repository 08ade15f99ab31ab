hello = {}

-- Event callbacks are held weakly by the engine: the module keeps its own reference.
function hello.onEvent()
  g_logger.info("hello: scheduled event ran")
end

function hello.start()
  g_logger.info("hello: module loaded")
  hello.event = g_dispatcher.scheduleEvent(hello.onEvent, 100)
end
