// tests/platform/MessagesTest.cpp
#include "platform/Messages.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace quib {
namespace {

// A block that counts how many of its kind are alive, so every path can show it was freed.
struct TCountedBlock : TMessageBlock {
    static inline std::atomic<int> Alive{0};
    explicit TCountedBlock(int v) : Value(v) { ++Alive; }
    ~TCountedBlock() override { --Alive; }
    int Value;
};

struct TSeen {
    uint32_t Msg;
    intptr_t WParam, LParam;
    int BlockValue;
};

class Messages : public ::testing::Test {
protected:
    void SetUp() override { TCountedBlock::Alive = 0; }
    void TearDown() override { EXPECT_EQ(TCountedBlock::Alive, 0) << "a message block was not freed"; }
    static void Pump() { QCoreApplication::sendPostedEvents(); }
};

TEST_F(Messages, ArriveInPostOrderFromSeveralThreads) {
    QObject window;
    std::vector<TSeen> seen;
    auto* messages = new TMessageWindow(&window, [&](TMessage& m) {
        auto* block = dynamic_cast<TCountedBlock*>(m.Block.get());
        seen.push_back({m.Msg, m.WParam, m.LParam, block ? block->Value : -1});
    });
    const HWND handle = messages->Handle();
    ASSERT_NE(handle, 0u);

    EXPECT_TRUE(PostMessage(handle, WM_USER + 4, 0, 10, std::make_unique<TCountedBlock>(100)));
    EXPECT_TRUE(PostMessage(handle, WM_USER + 5, 1, 11));
    // Two threads post 500 numbered messages each; each thread's messages keep their order.
    auto poster = [handle](uint32_t msg) {
        for (int i = 0; i < 500; ++i) PostMessage(handle, msg, i, 0, std::make_unique<TCountedBlock>(i));
    };
    std::thread a(poster, WM_USER + 6), b(poster, WM_USER + 7);
    a.join();
    b.join();
    EXPECT_EQ(TCountedBlock::Alive, 1001);
    Pump();

    ASSERT_EQ(seen.size(), 1002u);
    EXPECT_EQ(seen[0].Msg, 1028u);
    EXPECT_EQ(seen[0].LParam, 10);
    EXPECT_EQ(seen[0].BlockValue, 100);
    EXPECT_EQ(seen[1].Msg, 1029u);
    EXPECT_EQ(seen[1].BlockValue, -1);
    intptr_t next[2] = {0, 0};
    for (size_t i = 2; i < seen.size(); ++i) {
        const int t = seen[i].Msg == WM_USER + 6 ? 0 : 1;
        EXPECT_EQ(seen[i].WParam, next[t]);
        EXPECT_EQ(seen[i].BlockValue, next[t]);
        ++next[t];
    }
    EXPECT_EQ(next[0], 500);
    EXPECT_EQ(next[1], 500);
}

TEST_F(Messages, BlockIsFreedOnEveryPath) {
    QObject window;
    std::unique_ptr<TMessageBlock> kept;
    auto* messages = new TMessageWindow(&window, [&](TMessage& m) {
        if (m.Msg == 1) kept = std::move(m.Block);  // the receiver keeps this one
        if (m.Msg == 2) throw std::runtime_error("handler failed");
        // 3: ignored
    });
    for (uint32_t msg : {1u, 2u, 3u}) PostMessage(messages->Handle(), msg, 0, 0, std::make_unique<TCountedBlock>(7));
    Pump();
    EXPECT_EQ(TCountedBlock::Alive, 1);  // only the kept one
    ASSERT_TRUE(kept);
    kept.reset();

    // A window without handler drops what it gets.
    QObject silent;
    const HWND silentHandle = GetWindowHandle(&silent);
    EXPECT_EQ(GetWindowHandle(&silent), silentHandle);  // one handle per window
    EXPECT_TRUE(PostMessage(silentHandle, 5, 0, 0, std::make_unique<TCountedBlock>(1)));
    Pump();
    EXPECT_EQ(TCountedBlock::Alive, 0);

    // A handle that never existed.
    EXPECT_FALSE(PostMessage(0, 5, 0, 0, std::make_unique<TCountedBlock>(1)));
    EXPECT_EQ(TCountedBlock::Alive, 0);
}

TEST_F(Messages, MessagesToADestroyedWindowAreDropped) {
    int handled = 0;
    auto* window = new QWidget;
    const HWND handle = (new TMessageWindow(window, [&](TMessage&) { ++handled; }))->Handle();

    // Queued while the window lives, then the window goes before the queue is worked off.
    EXPECT_TRUE(PostMessage(handle, WM_USER, 0, 0, std::make_unique<TCountedBlock>(1)));
    EXPECT_TRUE(PostMessage(handle, WM_USER, 0, 0, std::make_unique<TCountedBlock>(2)));
    EXPECT_EQ(TCountedBlock::Alive, 2);
    delete window;
    EXPECT_EQ(TCountedBlock::Alive, 0);

    // Posted after the window is gone: refused, freed, and the handle is never given out again.
    EXPECT_FALSE(PostMessage(handle, WM_USER, 0, 0, std::make_unique<TCountedBlock>(3)));
    QObject other;
    EXPECT_NE(GetWindowHandle(&other), handle);
    Pump();
    EXPECT_EQ(handled, 0);
}

TEST_F(Messages, ThreadPostingWhileTheWindowIsDestroyed) {
    // A capture thread keeps posting while its window closes: every block is freed, nothing is
    // delivered to the destroyed window, and nothing crashes.
    for (int round = 0; round < 20; ++round) {
        auto* window = new QObject;
        std::atomic<int> handled{0};
        const HWND handle = (new TMessageWindow(window, [&](TMessage&) { ++handled; }))->Handle();
        std::atomic<bool> stop{false};
        std::thread poster([&] {
            while (!stop) PostMessage(handle, WM_USER + 4, 0, 0, std::make_unique<TCountedBlock>(0));
        });
        Pump();
        delete window;
        stop = true;
        poster.join();
        Pump();
        EXPECT_EQ(TCountedBlock::Alive, 0);
    }
}

TEST(MessageData, TypedBlockValue) {
    TMessage m;
    m.Block = MakeMessageBlock(std::vector<uint8_t>{1, 2, 3});
    ASSERT_NE(m.BlockValue<std::vector<uint8_t>>(), nullptr);
    EXPECT_EQ(m.BlockValue<std::vector<uint8_t>>()->size(), 3u);
    EXPECT_EQ(m.BlockValue<std::string>(), nullptr);
}

}  // namespace
}  // namespace quib
