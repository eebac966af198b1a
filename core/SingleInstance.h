// core/SingleInstance.h
#pragma once
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

class QLocalSocket;
class QLockFile;

namespace quib {

class TJoinServer;

// The user's runtime folder with a trailing "/", or empty when it is not private to the user
// (then no program could trust what it finds there). Local sockets of the program live here.
std::string PrivateRuntimeFolder();

class EInstanceControl : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TMyInstanceControl;

// LastInstanceHandle identifies the running copy that was asked to come forward (its process
// number).
using TMaxInstancesReachedEvent = std::function<void(TMyInstanceControl& sender, uint32_t lastInstanceHandle)>;
// Setting exception lifts the limit for this copy.
using TMaxInstancesReachedException = std::function<void(TMyInstanceControl& sender, bool& exception)>;

// Keeps the number of running copies of the program within MaxInstances. Copies started from
// the same program file form one group. The first copy of a group holds a lock file and serves
// a local socket, both in the user's runtime folder and reachable by the user alone; every
// later copy asks it to join. The first copy decides each request on a thread of its own, one
// at a time, so two copies starting together cannot both slip under the limit, a first copy
// whose GUI thread is busy still answers at once, and a copy that ends or crashes leaves the
// count by closing its connection.
//
// A copy over the limit is refused: the first copy brings its window forward (OnRaiseRequest,
// run on the GUI thread once that is free again), the refused copy calls
// OnMaxInstancesReached, marks itself Terminating and ends a running event loop; its owner does
// not show its windows and returns. A first copy that does not answer at all (stopped, or hung
// as a whole) still counts: with room for one copy only, the joining copy is refused all the
// same.
//
// One control per program.
class TMyInstanceControl : public QObject {
    Q_OBJECT
public:
    // Raises EInstanceControl "Only one copy of this component can be dropped on a form!" when
    // the program already has one.
    explicit TMyInstanceControl(QObject* owner = nullptr);
    ~TMyInstanceControl() override;

    bool Enabled = true;
    int MaxInstances = 1;
    TMaxInstancesReachedEvent OnMaxInstancesReached;
    TMaxInstancesReachedException OnMaxInstancesReachedException;
    // Runs in the first copy when a later copy was refused: restore and activate the window.
    std::function<void()> OnRaiseRequest;
    // The program file that names the group; the running program's when left empty.
    std::string ProgramPath;

    // Joins the group once the properties are set (does nothing when not Enabled).
    void Loaded();

    bool Terminating() const { return TerminatingFlag; }
    // This copy is one of the counted copies (False only for a refused copy).
    bool Counted() const { return CountedFlag; }
    // The number of running copies: live in the first copy, at joining time in the others.
    int InstanceCount() const;
    // This copy serves the group.
    bool IsFirstInstance() const { return Server != nullptr; }

    // The group's name: the program path with every "\" and every blank removed.
    static std::string MappingName(const std::string& programPath);
    // The socket and lock file of a group (runtime folder + a digest of the name).
    static std::string SocketPathFor(const std::string& programPath);
    static std::string LockPathFor(const std::string& programPath);

private:
    enum class TJoin { Joined, Refused, NoAnswer, NoServer };
    void TakeLead(std::unique_ptr<QLockFile> lock, const std::string& socketPath);
    bool BecomeFirst(const std::string& socketPath);
    TJoin Join(const std::string& socketPath, int limit, int& count, uint32_t& firstHandle);
    void Refuse(uint32_t firstHandle);

    bool CountedFlag = true;
    bool TerminatingFlag = false;
    int JoinedCount = 1;
    std::unique_ptr<QLockFile> Lock;
    std::unique_ptr<TJoinServer> Server;  // first copy: answers joining copies on its own thread
    QLocalSocket* Membership = nullptr;   // a later copy's open connection to the first
};

}  // namespace quib
