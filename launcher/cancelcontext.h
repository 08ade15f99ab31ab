#pragma once

#include <launcher/error.h>

#include <atomic>
#include <memory>

namespace launcher {

// Checked by long operations; copies share one cancellation flag.
class CancelContext
{
public:
    // A context that is never cancelled.
    CancelContext() = default;
    static CancelContext cancellable() { return CancelContext(std::make_shared<std::atomic<bool>>(false)); }

    void cancel() const
    {
        if(m_flag)
            m_flag->store(true);
    }
    bool cancelled() const { return m_flag && m_flag->load(); }
    // The error of work stopped by cancel().
    static Error error() { return Error{"operation cancelled", Condition::Cancelled}; }

private:
    explicit CancelContext(std::shared_ptr<std::atomic<bool>> flag) : m_flag(std::move(flag)) {}

    std::shared_ptr<std::atomic<bool>> m_flag;
};

} // namespace launcher
