// The widgets under test need a QApplication; it is made before the first test runs.
#include <gtest/gtest.h>

#include <QApplication>

namespace {
class QtApplication : public testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "tests";
        static char* argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
    }
    void TearDown() override { delete m_app; }

private:
    QApplication* m_app = nullptr;
};
const auto* g_environment = testing::AddGlobalTestEnvironment(new QtApplication);
}  // namespace
