/*
 * Collects the steps of a scripted server run, either through chained calls or from text. Each
 * builder method appends one step and returns the scenario; parse reads the text line by line and
 * calls these same methods, and load hands it a file's contents. Nothing is carried out here, the
 * steps are just kept in order.
 */
#include <tools/net/fakegameserver/scenario.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <tools/net/fakegameserver/bytes.h>

namespace fgs {

namespace {

// "<count> <hex>"
void addFlood(Scenario& scenario, const std::string& rest)
{
    std::istringstream words(rest);
    int count = 0;
    std::string hex;
    // A count of 0 passes, while a negative one, or a line that ends right after the count, is
    // refused.
    if(!(words >> count) || count < 0 || !std::getline(words, hex))
        throw std::invalid_argument("flood needs a count and a message");
    scenario.flood(fromHex(hex), count);
}

} // namespace

Scenario& Scenario::send(const std::string& message)
{
    // Fields that a kind has no use for keep their defaults, here the prefix and both numbers.
    ScenarioStep step;
    step.kind = ScenarioStep::Send;
    step.bytes = message;
    m_steps.push_back(step);
    return *this;
}

Scenario& Scenario::expect(const std::string& prefix, int timeoutMillis)
{
    ScenarioStep step;
    step.kind = ScenarioStep::Expect;
    step.prefix = prefix;
    step.millis = timeoutMillis;
    m_steps.push_back(step);
    return *this;
}

Scenario& Scenario::wait(int millis)
{
    ScenarioStep step;
    step.kind = ScenarioStep::Wait;
    step.millis = millis;
    m_steps.push_back(step);
    return *this;
}

Scenario& Scenario::close()
{
    ScenarioStep step;
    step.kind = ScenarioStep::Close;
    m_steps.push_back(step);
    return *this;
}

Scenario& Scenario::reset()
{
    ScenarioStep step;
    step.kind = ScenarioStep::Reset;
    m_steps.push_back(step);
    return *this;
}

Scenario& Scenario::raw(const std::string& bytes)
{
    ScenarioStep step;
    step.kind = ScenarioStep::Raw;
    step.bytes = bytes;
    m_steps.push_back(step);
    return *this;
}

Scenario& Scenario::flood(const std::string& message, int count)
{
    ScenarioStep step;
    step.kind = ScenarioStep::Flood;
    step.bytes = message;
    // The message is stored once with its count, so a large flood takes no more memory here than a
    // single send.
    step.count = count;
    m_steps.push_back(step);
    return *this;
}

Scenario& Scenario::cut()
{
    ScenarioStep step;
    step.kind = ScenarioStep::Cut;
    m_steps.push_back(step);
    return *this;
}

Scenario Scenario::parse(const std::string& text)
{
    Scenario scenario;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while(std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string command;
        // The number has already gone up when a line is skipped, so the line numbers in errors
        // count blank lines and comments too.
        if(!(words >> command) || command[0] == '#')
            continue;
        std::string rest;
        std::getline(words, rest);
        // Leading spaces go, but those inside the argument stay: "expect 10 login" gives the
        // prefix "10 login". A rest of nothing but spaces becomes empty, so "close" with spaces
        // behind it is still accepted.
        const size_t start = rest.find_first_not_of(' ');
        rest = start == std::string::npos ? std::string() : rest.substr(start);
        try {
            // Steps without an argument insist on an empty rest, so "close now" falls through to
            // the unknown step.
            if(command == "send")
                scenario.send(fromHex(rest));
            else if(command == "expect" && !rest.empty())
                scenario.expect(rest);
            else if(command == "wait")
                scenario.wait(std::stoi(rest));
            else if(command == "close" && rest.empty())
                scenario.close();
            else if(command == "reset" && rest.empty())
                scenario.reset();
            else if(command == "raw")
                scenario.raw(fromHex(rest));
            else if(command == "flood")
                addFlood(scenario, rest);
            else if(command == "cut" && rest.empty())
                scenario.cut();
            else
                throw std::invalid_argument("unknown step");
        } catch(const std::exception& e) {
            // A number too large for stoi throws std::out_of_range; catching std::exception turns
            // that into the promised type as well.
            throw std::invalid_argument("scenario line " + std::to_string(number) + ": " + e.what());
        }
    }
    return scenario;
}

Scenario Scenario::load(const std::string& path)
{
    std::ifstream file(path);
    if(!file)
        throw std::invalid_argument("cannot read scenario " + path);
    std::stringstream text;
    text << file.rdbuf();
    return parse(text.str());
}

} // namespace fgs
