/*
 * Sleeps by handing sleep_nanos a thousandfold count: 5 us becomes 5000 ns.
 */
#include <framework/stdext/time.h>

namespace stdext {

void microsleep(ticks_t us)
{
    if(us > 0)
        sleep_nanos(us * 1000);
}

} // namespace stdext
