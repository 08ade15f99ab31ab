#pragma once

#include <string>

namespace tools {

// Writes into dir a test authority ("ca.pem") and a server certificate for 127.0.0.1 and
// localhost that it signed ("leaf.pem", its key "leaf.key"), valid for two days.
void writeTestCertificates(const std::string& dir);

} // namespace tools
