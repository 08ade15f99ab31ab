#pragma once

// Everything of the stdext library and the value types.
#include <framework/stdext/any.h>
#include <framework/stdext/any_vector.h>
#include <framework/stdext/cast.h>
#include <framework/stdext/color.h>
#include <framework/stdext/demangle.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/format.h>
#include <framework/stdext/math.h>
#include <framework/stdext/net.h>
#include <framework/stdext/packed_any.h>
#include <framework/stdext/packed_attributes.h>
#include <framework/stdext/point.h>
#include <framework/stdext/rect.h>
#include <framework/stdext/shared_object.h>
#include <framework/stdext/size.h>
#include <framework/stdext/string.h>
#include <framework/stdext/time.h>
#include <framework/stdext/types.h>
