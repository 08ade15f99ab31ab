hello = {}

function hello.start()
  g_logger.info("hello: module loaded")
  hello.event = g_dispatcher.scheduleEvent(function()
    g_logger.info("hello: scheduled event ran")
  end, 100)
end
