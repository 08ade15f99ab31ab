hello = {}

-- The smallest module: it schedules an event and notes that the event ran.
-- Event callbacks are held weakly by the engine: the module keeps its own reference.
function hello.onEvent()
  hello.eventRan = true
end

function hello.start()
  hello.eventRan = false
  hello.event = g_dispatcher.scheduleEvent(hello.onEvent, 100)
end
