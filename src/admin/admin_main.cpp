#include "admin/AdminTool.h"
#include "data/Refusals.h"

#include <QCoreApplication>

#include <iostream>
#include <string>
#include <syslog.h>
#include <termios.h>
#include <unistd.h>

namespace {

// One line of standard input; a person typing it is asked for it and does not see it echoed.
bool readSecretLine(QTextStream& err, const QString& option, QString* line) {
    const bool typed = isatty(STDIN_FILENO);
    termios saved{};
    if (typed) {
        err << "Mot de passe (" << option << ") : ";
        err.flush();
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string text;
    const bool read = static_cast<bool>(std::getline(std::cin, text));
    if (typed) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        err << "\n";
        err.flush();
    }
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    *line = QString::fromLocal8Bit(text);
    return read;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // The database's refusals in French, as the application gives them.
    Refusals::install();
    QTextStream out(stdout);
    QTextStream err(stderr);
    // A nightly backup runs unattended: its outcome goes to the system log as well, where a
    // failure is seen even when nobody reads cron's mail.
    auto journal = [](bool failed, const QString& line) {
        openlog("vireon-backup", LOG_PID, LOG_USER);
        syslog(failed ? LOG_ERR : LOG_INFO, "%s", line.toUtf8().constData());
        closelog();
    };
    AdminTool tool(
        out, err,
        [&err](const QString& option, QString* line) { return readSecretLine(err, option, line); },
        journal);
    return tool.run(app.arguments().mid(1));
}
