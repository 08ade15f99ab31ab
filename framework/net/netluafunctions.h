#pragma once

/// Registers the network classes with the Lua state (Server, Connection, Protocol,
/// ProtocolHttp, InputMessage, OutputMessage), in that order.
void registerNetLuaFunctions();
