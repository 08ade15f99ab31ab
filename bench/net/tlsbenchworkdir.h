#pragma once

#include <filesystem>

#include <framework/core/resourcemanager.h>
#include <tests/net/nettestsupport.h>
#include <tests/support/tempdir.h>

// The current directory moved, for the benchmark's life, to a fresh work directory holding
// "transport-ca.pem" from a CA made for the run, mounted as the resource manager's work
// directory. The loopback TLS benchmarks' servers use the CA's "good" leaf.
class TlsBenchWorkDir
{
public:
    TlsBenchWorkDir() : m_previousDir(std::filesystem::current_path())
    {
        std::filesystem::current_path(m_workDir.path());
        m_workDir.write("bench-marker", "x");
        std::filesystem::copy_file(m_pki.caFile(), m_workDir.file("transport-ca.pem"));
        g_resources.init(nullptr);
        m_ok = m_pki.ok() && g_resources.findWorkDir("bench-marker");
    }
    ~TlsBenchWorkDir()
    {
        g_resources.terminate();
        std::filesystem::current_path(m_previousDir);
    }
    TlsBenchWorkDir(const TlsBenchWorkDir&) = delete;
    TlsBenchWorkDir& operator=(const TlsBenchWorkDir&) = delete;

    // False when the certificates could not be made or the directory not mounted.
    bool ok() const { return m_ok; }
    std::string certFile() const { return m_pki.certFile("good"); }
    std::string keyFile() const { return m_pki.keyFile("good"); }

private:
    nettest::TestPki m_pki;
    test::TempDir m_workDir;
    std::filesystem::path m_previousDir;
    bool m_ok = false;
};
