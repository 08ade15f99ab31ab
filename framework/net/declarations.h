/*
 * Forward-declares the network classes and names a shared pointer type for each, so that headers
 * can mention them without including their full definitions.
 */
#pragma once

#include <framework/stdext/shared_object.h>

class InputMessage;
class OutputMessage;
class Connection;
class Protocol;
class ProtocolHttp;
class Server;

using InputMessagePtr = stdext::shared_object_ptr<InputMessage>;
using OutputMessagePtr = stdext::shared_object_ptr<OutputMessage>;
using ConnectionPtr = stdext::shared_object_ptr<Connection>;
using ProtocolPtr = stdext::shared_object_ptr<Protocol>;
using ProtocolHttpPtr = stdext::shared_object_ptr<ProtocolHttp>;
using ServerPtr = stdext::shared_object_ptr<Server>;
