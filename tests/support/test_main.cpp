// Test entry: one QApplication for the whole program (offscreen unless told
// otherwise), so that window tests and painting tests can run side by side.
// Every test runs in a fresh temporary current folder: whatever the program
// writes beside itself (Orvel.ini, temp/) lands there, never in the folder
// the tests were started from.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class FolderPerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        folder_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/orvel-test-XXXXXX");
        previous_ = QDir::currentPath();
        if (folder_->isValid()) QDir::setCurrent(folder_->path());
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        QDir::setCurrent(previous_);
        folder_.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> folder_;
    QString previous_;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FolderPerTest);
    return RUN_ALL_TESTS();
}
