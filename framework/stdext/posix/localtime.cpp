/*
 * Fills the caller's own tm through localtime_r, so threads share no result buffer.
 */
#include <framework/stdext/time.h>

namespace stdext {

bool local_time(std::time_t moment, std::tm& local)
{
    return localtime_r(&moment, &local) != nullptr;
}

} // namespace stdext
