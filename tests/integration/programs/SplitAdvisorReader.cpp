// A child process that starts a split advisor over a settings file, as the
// app does at start, and prints the state it read back: a fresh process, so
// nothing comes from QSettings' in-process cache.
//
// Argument: the settings file.
#include "Support/UserDefaults.h"
#include "support/AdvisorState.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fputs("usage: split_advisor_reader <settings file>\n", stderr);
        return 2;
    }
    const auto defaults = std::make_shared<QuorvelKit::SettingsUserDefaults>(args[1]);
    const Quorvel::SplitAdvisor advisor(nullptr, nullptr, defaults, QuorvelAPI::Instant{});
    const QByteArray out = QuorvelTest::advisorStateJson(advisor);
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}
