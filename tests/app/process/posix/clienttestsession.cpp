// The client's instance lock is an abstract socket, which belongs to a network namespace. The
// test process and the clients it starts move into a namespace of their own, so that a client
// the user runs meanwhile is never met. A lock held outside the namespace, as that client would
// hold it, stays in place the whole time to show it.
#include <tests/app/process/clienttest.h>

#include <framework/core/instancelock.h>
#include <tests/app/process/clientprocess.h>
#include <tests/support/ownnetwork.h>

namespace {

class OwnNetwork : public testing::Environment
{
public:
    void SetUp() override
    {
        m_outside.create(kLockName);
        s_unavailable = test::enterOwnNetwork();
    }

    // Why the tests cannot run; empty when they can.
    static inline std::string s_unavailable;

private:
    InstanceLock m_outside;
};

testing::Environment* const s_ownNetwork = testing::AddGlobalTestEnvironment(new OwnNetwork);

} // namespace

std::string clientSessionUnavailable()
{
    return OwnNetwork::s_unavailable;
}
