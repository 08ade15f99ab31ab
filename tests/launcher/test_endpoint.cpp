/*
 * Runs checkedURL over a table of addresses, once as a production build and once as a development
 * build, and compares the error text of each. An empty expected text means that the address is
 * accepted.
 */
#include <launcher/endpoint.h>

#include <gtest/gtest.h>

namespace launcher {
namespace {

TEST(CheckedURL, AppliesTheEndpointPolicy)
{
    const std::string invalid = "invalid update endpoint";
    const std::string local = "public update endpoint cannot be local";
    const std::string http = "update endpoint requires HTTPS; development HTTP accepts only a literal loopback address";
    struct Case
    {
        std::string address;
        std::string production;
        std::string development;
    };
    const Case cases[] = {
        {"https://release.example/updates", "", ""},
        {"https://release.example:8443/updates", "", ""},
        {"https://release.example/updates?x=1", invalid, invalid},
        {"https://release.example/updates#top", invalid, invalid},
        {"https://user@release.example/updates", invalid, invalid},
        {"https://user:pw@release.example/updates", invalid, invalid},
        {"https:///updates", invalid, invalid},
        {"https:/release.example/x://y", invalid, invalid},
        {"not a url", invalid, invalid},
        {"https://10.0.0.5/updates", local, ""},
        {"https://127.0.0.1/updates", local, ""},
        {"https://0.0.0.0/updates", local, ""},
        {"https://169.254.1.1/updates", local, ""},
        {"https://192.168.1.2/updates", local, ""},
        {"https://172.20.0.1/updates", local, ""},
        {"https://LocalHost:443/updates", local, ""},
        {"https://[::1]/updates", local, ""},
        {"https://[fe80::1]/updates", local, ""},
        {"https://[fd00::1]/updates", local, ""},
        {"https://[::ffff:127.0.0.1]/updates", local, ""},
        {"https://172.32.0.1/updates", "", ""},
        {"https://8.8.8.8/updates", "", ""},
        {"http://127.0.0.1:8080/updates", http, ""},
        {"http://[::1]:8080/updates", http, ""},
        {"http://localhost/updates", http, http},
        {"http://10.0.0.5/updates", http, http},
        {"ftp://127.0.0.1/updates", http, http},
    };
    for(const Case& c : cases) {
        auto production = checkedURL(c.address, "false");
        // Success is mapped to an empty string, so one comparison catches both a wrong text and an
        // unexpected success or failure.
        EXPECT_EQ(production ? std::string() : production.error().text, c.production) << c.address;
        auto development = checkedURL(c.address, "true");
        EXPECT_EQ(development ? std::string() : development.error().text, c.development) << c.address;
    }
}

} // namespace
} // namespace launcher
