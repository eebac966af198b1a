// tests/core/SingleInstanceTest.cpp
#include "core/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

#include <QThread>

#include <signal.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

namespace quib {
namespace {

// One copy of the program in another process (tests/core/SingleInstanceHelper.cpp). While the
// test waits for it, it processes its own events, so a first copy in the test can answer.
class THelper {
public:
    explicit THelper(const QStringList& args) {
        Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Process.start(QStringLiteral(QUIB_SINGLE_INSTANCE_HELPER), args);
    }
    ~THelper() {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished(5000);
        }
    }
    std::string ReadLine(int timeoutMs = 15000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!Process.canReadLine() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            Process.waitForReadyRead(5);
        }
        return Process.readLine().trimmed().toStdString();
    }
    // Ends a holding helper and waits for it.
    int Finish() {
        Process.write("\n");
        QDeadlineTimer deadline(15000);
        while (Process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            Process.waitForFinished(5);
        }
        return Process.exitCode();
    }
    QProcess Process;
};

class SingleInstance : public ::testing::Test {
protected:
    // A program path of its own per test, with blanks as under a folder like "Program Files".
    std::string Path = "/opt/quib test " + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + "/quib";
    std::string Pid = std::to_string(QCoreApplication::applicationPid());

    QStringList Args(int maxInstances, QStringList extra = {}) const {
        return QStringList{QString::fromStdString(Path), QString::number(maxInstances)} + extra;
    }
    // Processes events until the first copy has seen the change.
    static void WaitFor(const std::function<bool()>& condition) {
        QDeadlineTimer deadline(10000);
        while (!condition() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

TEST_F(SingleInstance, GroupNameDropsBackslashesAndBlanks) {
    EXPECT_EQ(TMyInstanceControl::MappingName("C:\\Program Files\\QUIB 3\\quib.exe"), "C:ProgramFilesQUIB3quib.exe");
    EXPECT_EQ(TMyInstanceControl::MappingName("/opt/my quib/quib"), "/opt/myquib/quib");

    const std::string socket = TMyInstanceControl::SocketPathFor("/opt/my quib/quib");
    const std::string runtime = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString();
    EXPECT_EQ(socket.rfind(runtime, 0), 0u) << socket;  // in the user's runtime folder
    EXPECT_EQ(socket.find(' '), std::string::npos);
    EXPECT_EQ(socket, TMyInstanceControl::SocketPathFor("/opt/myquib/quib"));  // the same name
    EXPECT_NE(socket, TMyInstanceControl::SocketPathFor("/opt/other quib/quib"));
    EXPECT_NE(socket, TMyInstanceControl::LockPathFor("/opt/my quib/quib"));
}

TEST_F(SingleInstance, OnlyOneControlPerProgram) {
    auto first = std::make_unique<TMyInstanceControl>();
    try {
        TMyInstanceControl second;
        FAIL() << "a second control was created";
    } catch (const EInstanceControl& e) {
        EXPECT_STREQ(e.what(), "Only one copy of this component can be dropped on a form!");
    }
    first.reset();
    EXPECT_NO_THROW(TMyInstanceControl again);
}

TEST_F(SingleInstance, SecondCopyIsRefusedAndTheFirstRaisesItsWindow) {
    TMyInstanceControl control;
    control.ProgramPath = Path;
    int raised = 0;
    control.OnRaiseRequest = [&] { ++raised; };
    control.Loaded();
    ASSERT_TRUE(control.IsFirstInstance());
    EXPECT_EQ(control.InstanceCount(), 1);

    THelper second(Args(1));
    EXPECT_EQ(second.ReadLine(), "refused " + Pid);  // handed the first copy's handle
    EXPECT_EQ(second.Finish(), 0);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(control.InstanceCount(), 1);
    EXPECT_FALSE(control.Terminating());

    // The socket and the folder around it are the user's alone.
    struct stat info{};
    ASSERT_EQ(::stat(TMyInstanceControl::SocketPathFor(Path).c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u);
}

TEST_F(SingleInstance, BusyFirstCopyStillRefusesAndRaisesItsWindowLater) {
    TMyInstanceControl control;
    control.ProgramPath = Path;
    std::vector<QThread*> raisedOn;
    control.OnRaiseRequest = [&] { raisedOn.push_back(QThread::currentThread()); };
    control.Loaded();
    ASSERT_TRUE(control.IsFirstInstance());

    // The GUI thread stays busy (waiting without processing events) for the second copy's
    // whole life; a joining copy that got no answer would have started as a full copy.
    THelper second(Args(1));
    ASSERT_TRUE(second.Process.waitForFinished(30000));
    EXPECT_EQ(second.Process.readLine().trimmed().toStdString(), "refused " + Pid);
    EXPECT_TRUE(raisedOn.empty());  // the window is the GUI thread's business

    WaitFor([&] { return !raisedOn.empty(); });
    EXPECT_EQ(raisedOn, std::vector<QThread*>{QCoreApplication::instance()->thread()});
    EXPECT_EQ(control.InstanceCount(), 1);
}

TEST_F(SingleInstance, StoppedFirstCopyStillCounts) {
    THelper first(Args(1, {"hold"}));
    ASSERT_EQ(first.ReadLine(), "first 1");
    const qint64 firstPid = first.Process.processId();
    ASSERT_EQ(::kill(pid_t(firstPid), SIGSTOP), 0);  // every thread of it, the join server's too

    // No answer comes; the copy that holds the lock is alive, so there is no room for another.
    // Where more than one copy may run, only the first copy's count could refuse one.
    THelper second(Args(1));
    THelper unlimited(Args(1, {"unlimited"}));
    // A first copy that is gone (not stopped) would make the rest meaningless: say how it ended.
    ASSERT_EQ(::kill(pid_t(firstPid), 0), 0) << "the stopped first copy ended: status " << first.Process.exitStatus()
                                             << ", code " << first.Process.exitCode() << ", error "
                                             << first.Process.error();
    EXPECT_EQ(second.ReadLine(), "refused " + std::to_string(firstPid));
    EXPECT_EQ(unlimited.ReadLine(), "counted 1");
    EXPECT_EQ(second.Finish(), 0);

    // Running again, the first copy takes up the request it missed and comes forward.
    ASSERT_EQ(::kill(pid_t(firstPid), SIGCONT), 0);
    EXPECT_EQ(first.ReadLine(), "raise");
    EXPECT_EQ(first.Finish(), 0);
}

TEST_F(SingleInstance, LimitCountsTheCopiesThatRun) {
    TMyInstanceControl control;
    control.ProgramPath = Path;
    control.MaxInstances = 2;
    int raised = 0;
    control.OnRaiseRequest = [&] { ++raised; };
    control.Loaded();

    auto second = std::make_unique<THelper>(Args(2, {"hold"}));
    EXPECT_EQ(second->ReadLine(), "counted 2");
    EXPECT_EQ(control.InstanceCount(), 2);
    THelper third(Args(2));
    EXPECT_EQ(third.ReadLine(), "refused " + Pid);
    WaitFor([&] { return raised == 1; });
    EXPECT_EQ(raised, 1);

    // The second copy ends: its place is free again.
    EXPECT_EQ(second->Finish(), 0);
    second.reset();
    WaitFor([&] { return control.InstanceCount() == 1; });
    EXPECT_EQ(control.InstanceCount(), 1);
    THelper fourth(Args(2));
    EXPECT_EQ(fourth.ReadLine(), "counted 2");
    EXPECT_EQ(raised, 1);
}

TEST_F(SingleInstance, CopiesStartingTogetherStayWithinTheLimit) {
    TMyInstanceControl control;
    control.ProgramPath = Path;
    control.MaxInstances = 2;
    int raised = 0;
    control.OnRaiseRequest = [&] { ++raised; };
    control.Loaded();

    std::vector<std::unique_ptr<THelper>> copies;
    for (int i = 0; i < 4; ++i) copies.push_back(std::make_unique<THelper>(Args(2, {"hold"})));
    int counted = 0, refused = 0;
    for (auto& copy : copies) {
        const std::string line = copy->ReadLine();
        if (line == "counted 2") ++counted;
        if (line == "refused " + Pid) ++refused;
    }
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(refused, 3);
    WaitFor([&] { return raised == 3; });
    EXPECT_EQ(raised, 3);
    EXPECT_EQ(control.InstanceCount(), 2);
    for (auto& copy : copies) copy->Finish();
}

TEST_F(SingleInstance, CopiesRacingToBeFirstElectOne) {
    std::vector<std::unique_ptr<THelper>> copies;
    for (int i = 0; i < 4; ++i) copies.push_back(std::make_unique<THelper>(Args(1, {"hold"})));
    int first = 0, refused = 0, raises = 0;
    for (auto& copy : copies) {
        // The first copy prints "first 1" and later one "raise" per refused copy.
        for (std::string line = copy->ReadLine(2000); !line.empty(); line = copy->ReadLine(300)) {
            first += line == "first 1";
            refused += line.rfind("refused ", 0) == 0 && line != "refused 0";
            raises += line == "raise";
        }
    }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(raises, 3);
    for (auto& copy : copies) copy->Finish();
}

TEST_F(SingleInstance, ExceptionLiftsTheLimit) {
    TMyInstanceControl control;
    control.ProgramPath = Path;
    int raised = 0;
    control.OnRaiseRequest = [&] { ++raised; };
    control.Loaded();

    THelper dataClient(Args(1, {"unlimited", "hold"}));
    EXPECT_EQ(dataClient.ReadLine(), "counted 2");
    THelper another(Args(1, {"unlimited"}));
    EXPECT_EQ(another.ReadLine(), "counted 3");
    EXPECT_EQ(raised, 0);
    dataClient.Finish();
}

TEST_F(SingleInstance, OtherProgramFoldersAreOtherGroups) {
    TMyInstanceControl control;
    control.ProgramPath = Path;
    control.Loaded();
    THelper elsewhere(QStringList{QString::fromStdString(Path + "-copy"), "1"});
    EXPECT_EQ(elsewhere.ReadLine(), "first 1");
}

TEST_F(SingleInstance, CrashedFirstCopyIsReplaced) {
    {
        THelper crashing(Args(1, {"hold"}));
        ASSERT_EQ(crashing.ReadLine(), "first 1");
        crashing.Process.kill();  // leaves its lock file and socket behind
        ASSERT_TRUE(crashing.Process.waitForFinished(5000));
    }
    EXPECT_TRUE(QFile::exists(QString::fromStdString(TMyInstanceControl::LockPathFor(Path))));

    TMyInstanceControl control;
    control.ProgramPath = Path;
    control.Loaded();
    EXPECT_TRUE(control.IsFirstInstance());
    EXPECT_TRUE(control.Counted());
    THelper second(Args(1));
    EXPECT_EQ(second.ReadLine(), "refused " + Pid);
}

TEST_F(SingleInstance, DisabledControlTakesNoPart) {
    TMyInstanceControl control;
    control.ProgramPath = Path;
    control.Enabled = false;
    control.Loaded();
    EXPECT_FALSE(control.IsFirstInstance());
    THelper other(Args(1));
    EXPECT_EQ(other.ReadLine(), "first 1");
}

TEST_F(SingleInstance, EndingFirstCopyFreesTheGroup) {
    auto control = std::make_unique<TMyInstanceControl>();
    control->ProgramPath = Path;
    control->Loaded();
    ASSERT_TRUE(control->IsFirstInstance());
    control.reset();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(TMyInstanceControl::SocketPathFor(Path))));
    THelper next(Args(1));
    EXPECT_EQ(next.ReadLine(), "first 1");
}

}  // namespace
}  // namespace quib
