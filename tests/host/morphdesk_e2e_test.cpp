/*
 * Runs the built program end to end from a temporary installation and checks its exit code and
 * what it prints. Installation copies the program into a fresh folder, with an application module
 * if one is given. run starts it on the offscreen Qt platform with extra environment from the root
 * folder, and collects the exit code and both output streams. expectClientInsideTheFrame parses
 * the printed window line and checks the client area against the frame. Parameterised cases cover
 * screen scale and theme; separate tests cover the X11 title bar mode, Qt-style arguments and a
 * missing module.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

namespace fs = std::filesystem;

// A copy of the program in a folder of its own, with `module` (if any) as its data/app.so.
struct Installation {
    // Removed with its contents when the Installation goes, so each test leaves nothing behind.
    QTemporaryDir folder;
    QString program;

    // A null module leaves no data folder at all, which the failure test relies on; copy_file
    // throws if the target exists, but the folder is new every time.
    explicit Installation(const char* module) {
        const fs::path root = folder.path().toStdString();
        program = QString::fromStdString((root / "morphdesk").string());
        fs::copy_file(MORPHDESK_PATH, root / "morphdesk");
        if (module) {
            fs::create_directories(root / "data");
            fs::copy_file(module, root / "data" / "app.so");
        }
    }
};

// exitCode is -1 when the process crashed or was killed instead of exiting.
struct Outcome {
    int exitCode;
    QString out;
    QString err;
};

// `wrapper`, when given, starts the program (the program then follows as its argument).
Outcome run(const QString& program, const QStringList& environment, const QString& wrapper = {},
            const QStringList& arguments = {}) {
    QProcess process;
    // Starts from the caller's environment; offscreen is set before the caller's entries, so an
    // entry such as QT_QPA_PLATFORM=xcb overrides it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Splits at the first '=': "A=b=c" sets A to "b=c".
    for (const QString& entry : environment) env.insert(entry.section('=', 0, 0), entry.section('=', 1));
    process.setProcessEnvironment(env);
    // From another working folder: "data" belongs to the program's folder.
    process.setWorkingDirectory(QDir::rootPath());
    // With a wrapper, "-a" and the program go ahead of the program's own arguments.
    if (wrapper.isEmpty())
        process.start(program, arguments);
    else
        process.start(wrapper, QStringList{QStringLiteral("-a"), program} + arguments);
    // A run longer than 30 seconds fails the test, but its output is still read.
    EXPECT_TRUE(process.waitForFinished(30000));
    // A crash reports -1, so it cannot pass for exit code 0 or 1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// 1280 x 720 is the window's outer size: the client area is what the window system's frame leaves.
void expectClientInsideTheFrame(const QString& out) {
    // Captures outer width and height (1, 2), client width and height (3, 4) and four frame
    // margins (5 to 8); static so the pattern is compiled once.
    static const QRegularExpression line(QStringLiteral(
        R"(window "[^"]*" -?\d+ -?\d+ (\d+) (\d+) .* client (\d+) (\d+) frame (\d+) (\d+) (\d+) (\d+))"));
    const QRegularExpressionMatch match = line.match(out);
    ASSERT_TRUE(match.hasMatch()) << out.toStdString();
    auto number = [&](int i) { return match.captured(i).toInt(); };
    // Client width is outer width minus margins 5 and 7, e.g. 1280 - 2 - 2 = 1276; the height
    // below uses margins 6 and 8.
    EXPECT_EQ(number(3), number(1) - number(5) - number(7)) << out.toStdString();
    EXPECT_EQ(number(4), number(2) - number(6) - number(8)) << out.toStdString();
}

// One run of the program: the QT_SCALE_FACTOR and theme values, and a line its output must
// contain.
struct ScaleCase {
    const char* name;
    const char* scale;
    const char* lightTheme;
    const char* expected;
};

// Lets gtest name each case by its name field instead of dumping its bytes.
void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.name;
}

class Morphdesk : public testing::TestWithParam<ScaleCase> {};

TEST_P(Morphdesk, ShowsTheWindowAtItsFirstFrameAndEndsWithZeroWhenClosed) {
    Installation installation(E2E_MODULE_PATH);
    const Outcome result =
        run(installation.program, {QStringLiteral("QT_SCALE_FACTOR=") + GetParam().scale,
                                   QStringLiteral("MORPH_APPS_USE_LIGHT_THEME=") + GetParam().lightTheme});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // At both scales the outer size stays 1280 x 720 while the printed ratio follows
    // QT_SCALE_FACTOR.
    EXPECT_TRUE(result.out.contains(QString::fromLatin1(GetParam().expected))) << result.out.toStdString();
    expectClientInsideTheFrame(result.out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Morphdesk,
    testing::Values(ScaleCase{"unscaledDark", "1", "0",
                              "window \"Morphello\" 10 10 1280 720 ratio 1.00 variant dark x11 -"},
                    ScaleCase{"scaledLight", "1.5", "1",
                              "window \"Morphello\" 10 10 1280 720 ratio 1.50 variant light x11 -"}),
    [](const auto& info) { return std::string(info.param.name); });

// Skipped where xvfb-run is absent; otherwise the program runs under it on the xcb platform, and
// the last field of the variant line must read dark instead of the offscreen "-".
TEST(MorphdeskOnX11, TitleBarModeReachesTheXServer) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfb.isEmpty()) GTEST_SKIP() << "xvfb-run is not installed";
    Installation installation(E2E_MODULE_PATH);
    const Outcome result =
        run(installation.program,
            {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("MORPH_APPS_USE_LIGHT_THEME=0")}, xvfb);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("variant dark x11 dark"))) << result.out.toStdString();
}

// Qt's own options among the arguments change nothing: the window keeps its title and place, and the
// application module receives every argument, in order.
TEST(MorphdeskArguments, QtOptionsReachTheModuleAndNotQt) {
    // Qt's own options are mixed with an argument containing a blank and one with non-ASCII text.
    Installation installation(E2E_MODULE_PATH);
    const QStringList arguments = {QStringLiteral("-qwindowgeometry"), QStringLiteral("400x300+100+100"),
                                   QStringLiteral("-qwindowtitle"),    QStringLiteral("X"),
                                   QStringLiteral("-platform"),        QStringLiteral("minimal"),
                                   QStringLiteral("--reverse"),        QStringLiteral("two words"),
                                   QStringLiteral("\u00E9t\u00E9")};
    const Outcome result = run(installation.program, {}, {}, arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("window \"Morphello\" 10 10 1280 720 ratio 1.00")))
        << result.out.toStdString();
    // Expects a count line followed by one bracketed line per argument in order, e.g. "arguments
    // 9" then "argument [-qwindowgeometry]".
    QString expected = QStringLiteral("arguments %1\n").arg(arguments.size());
    for (const QString& argument : arguments) expected += QStringLiteral("argument [%1]\n").arg(argument);
    EXPECT_TRUE(result.out.contains(expected)) << result.out.toStdString();
}

TEST(MorphdeskFailure, MissingApplicationModuleEndsWithOne) {
    // Without data/app.so the program must end with 1 and name the module in its error output.
    Installation installation(nullptr);
    const Outcome result = run(installation.program, {});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("app.so"))) << result.err.toStdString();
}

}  // namespace
