/*
 * Declares the markup types and their shared pointers, so that headers can name them without full
 * definitions.
 */
#pragma once

#include <vector>

#include <framework/stdext/shared_object.h>

class QZMLNode;
class QZMLDocument;
class QZMLParser;
class QZMLEmitter;
class QZMLException;

using QZMLNodePtr = stdext::shared_object_ptr<QZMLNode>;
using QZMLDocumentPtr = stdext::shared_object_ptr<QZMLDocument>;
using QZMLNodeList = std::vector<QZMLNodePtr>;
