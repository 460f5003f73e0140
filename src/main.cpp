/*
 * Starts the program: sets up the HTTP library and the Qt application, reads the command line,
 * then shows the main window and runs the event loop until it ends.
 */
#include "app/shell/AppFont.h"
#include "app/shell/TForm1.h"
#include "platform/curl/CurlHttpClient.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char** argv)
{
    // curl's global setup belongs before other threads start, so it comes first.
    trendmill::initHttp();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trendmill"));
    QApplication::setOrganizationName(QStringLiteral("Brackfern"));
    QApplication::setFont(trendmill::windowFont());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Share prices, screening lists, graphs, portfolios and backtests."));
    parser.addHelpOption();
    const QCommandLineOption data(QStringLiteral("data"),
                                  QStringLiteral("The data folder (default: Data under the working directory)."),
                                  QStringLiteral("DIR"));
    parser.addOption(data);
    // Ends the program here for --help or an unknown option, before a window exists.
    parser.process(app);

    trendmill::TForm1Options options;
    if (parser.isSet(data))
        options.dataDir = parser.value(data).toStdString();
    trendmill::TForm1 window(std::move(options));
    window.show();
    return app.exec();
}
