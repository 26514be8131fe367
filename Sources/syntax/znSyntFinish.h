#pragma once
// The finish step of an analysis: the display ranges built from the
// tokens, regions and text ranges on a worker thread, which holds the
// text's lock for its whole run and hands its result to the user-interface
// thread when it was not stopped.
#include "syntax/znSyntBlocks.h"
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace zn {

class TClientSyntAnalyzer;

// Shared by a client and its threads, so that a thread that was stopped
// and forgotten can still finish safely after its client is gone.
struct TFinishShared
{
  // Guards the client's lists against a running thread.
  std::mutex Lock;
  // Set and cleared on the user-interface thread only.
  TClientSyntAnalyzer* Client = nullptr;
};

// Builds the display ranges; answers null when stop was raised before the
// end.
std::unique_ptr<TDerivedRanges> BuildDerivedRanges(TClientSyntAnalyzer& client, int textLength, const std::atomic<bool>& stop);

class TSyntFinishThread : public std::enable_shared_from_this<TSyntFinishThread>
{
public:
  // Starts the thread; its completion is handed to the client on the
  // user-interface thread unless it was terminated first.
  static std::shared_ptr<TSyntFinishThread> Start(std::shared_ptr<TFinishShared> shared, TClientSyntAnalyzer* client, int textLength);
  // Stops the thread and waits for it: a stopped thread notices within one
  // item.
  ~TSyntFinishThread();

  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }
  void WaitDone();
  bool Done();
  std::unique_ptr<TDerivedRanges> TakeResult();

private:
  void Run(std::shared_ptr<TFinishShared> shared, TClientSyntAnalyzer* client, int textLength);

  std::atomic<bool> FTerminated{false};
  std::mutex FDoneLock;
  std::condition_variable FDoneCv;
  bool FDone = false;
  std::unique_ptr<TDerivedRanges> FResult;
  std::thread FThread;
};

} // namespace zn
