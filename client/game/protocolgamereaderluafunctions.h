#pragma once

// The readers and description setters on the ProtocolGame Lua class, for scripts that parse
// messages of their own; the class itself must be registered first.
void registerProtocolGameReaderLuaFunctions();
