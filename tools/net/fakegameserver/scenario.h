#pragma once

#include <string>
#include <vector>

namespace fgs {

// What the server does on its first connection, step by step. After the last step it goes on
// reading (and sending what tests push) until the client closes or the server stops; a step
// that fails is recorded as a fault and ends the connection.
struct ScenarioStep
{
    enum Kind { Send, Expect, Wait, Close, Reset, Raw, Flood, Cut };
    Kind kind = Send;
    std::string bytes;  // Send, Flood: one server message (the records, before framing); Raw: bytes
    std::string prefix; // Expect: a decoded client line that starts with this
    int millis = 0;     // Wait: how long; Expect: how long at most
    int count = 0;      // Flood: how many times the message goes
};

class Scenario
{
public:
    Scenario& send(const std::string& message);
    // Waits for a client message whose decoded line starts with the prefix ("10 login", "150").
    Scenario& expect(const std::string& prefix, int timeoutMillis = 5000);
    Scenario& wait(int millis);
    // An orderly TLS close, or a reset of the TCP connection.
    Scenario& close();
    Scenario& reset();
    // Bytes written as they are, without a frame around them (broken frames).
    Scenario& raw(const std::string& bytes);
    // The message sent count times, each as soon as the last has gone.
    Scenario& flood(const std::string& message, int count);
    // The TCP connection closed under the TLS session, without its close notification.
    Scenario& cut();

    // One step a line: "send <hex>", "expect <prefix>", "wait <ms>", "close", "reset",
    // "raw <hex>", "flood <count> <hex>", "cut"; blank
    // lines and lines starting with '#' are skipped. Throws std::invalid_argument with the line
    // number on anything else.
    static Scenario parse(const std::string& text);
    static Scenario load(const std::string& path);

    const std::vector<ScenarioStep>& steps() const { return m_steps; }

private:
    std::vector<ScenarioStep> m_steps;
};

} // namespace fgs
