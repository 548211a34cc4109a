/*
 * Plays a network of modems on a pseudo-terminal and on TCP connections. Received bytes go through
 * Feed to the line's reassembler, and each whole frame reaches HandleFrame, which logs it and
 * queues the answer as a job with a due time. A single writer thread takes due jobs in time order,
 * adds unsolicited frames and writes to the lines. Lock guards the network, jobs, lines and modem
 * states; ControlLock guards starting and stopping, and is taken before Lock where both are
 * needed.
 */
#include "KyvSimulator.h"

#include "Exception.h"
#include "KYVPacket.h"
#include "KyvSimAnswer.h"
#include "KyvSimLine.h"
#include "SysUtils.h"
#include "TcpServer.h"

#include <algorithm>

namespace {

// Larger than any ReqID distance a client keeps, so the frame answers no request it made.
constexpr uint16_t kWrongReqIDOffset = 0x4000;

// With every = 3 the counts 3, 6 and 9 are hit. Zero or a negative number switches the fault off
// and also keeps the remainder from dividing by zero.
bool Hits(int every, uint64_t count)
{
    return every > 0 && count % static_cast<uint64_t>(every) == 0;
}

std::string BadDataReason(uint8_t result)
{
    switch (result) {
    case prBadCRC: return "checksum mismatch";
    case prNoSTX: return "stray bytes";
    case prRefused: return "frame refused (unknown type or short payload)";
    case prTooLong: return "length above " + IntToStr(TKYVProtocol::MaxFrameLength);
    default: return "result " + IntToStr(result);
    }
}

TKyvSimLogEntry LogEntry(TKyvSimEvent event, int line, uint16_t modem, uint16_t reqId, std::string bytes, std::string text)
{
    TKyvSimLogEntry entry;
    entry.Event = event;
    entry.Line = line;
    entry.Modem = modem;
    entry.ReqID = reqId;
    entry.Bytes = std::move(bytes);
    entry.Text = std::move(text);
    return entry;
}

} // namespace

TKyvSimulator::TKyvSimulator(TKyvSimNetwork network) : Network(std::move(network))
{
    // The attached modem is the reference for delays and hearing, so an empty network is refused
    // before any thread starts.
    if (Network.Attached() == nullptr)
        throw Exception("A simulated network needs at least one modem");
}

TKyvSimulator::~TKyvSimulator()
{
    Stop();
}

std::string TKyvSimulator::StartPty()
{
    std::lock_guard<std::mutex> control(ControlLock);
    // A second call while the terminal is open returns the same path and starts nothing.
    if (Pty)
        return Pty->DevicePath();
    auto pty = std::make_shared<TKyvSimPtyLine>();
    AddLine(pty);
    Pty = pty;
    EnsureWriter();
    // The callback holds the line weakly: a shared pointer stored inside the line's own callback
    // would keep the line alive for good.
    std::weak_ptr<TKyvSimLine> line = pty;
    pty->Start([this, line](const std::string& bytes) {
        if (auto held = line.lock())
            Feed(held, bytes);
    });
    return pty->DevicePath();
}

uint16_t TKyvSimulator::StartTcp(uint16_t port)
{
    std::lock_guard<std::mutex> control(ControlLock);
    if (!TcpServer) {
        TcpServer = std::make_unique<TTcpServer>();
        TcpServer->SetOnExecute([this](TTcpConnection& connection) { ServeConnection(connection); });
    }
    const std::vector<TTcpBindFailure> failures = TcpServer->Start({port});
    if (!failures.empty())
        throw Exception("Cannot serve frames on TCP port " + IntToStr(port) + ": " + failures.front().Message);
    EnsureWriter();
    // The port comes from the server's list of bound ports, not from the argument.
    return TcpServer->BoundPorts().front();
}

void TKyvSimulator::Stop()
{
    std::lock_guard<std::mutex> control(ControlLock);
    {
        // Stopping is set under Lock, so the writer cannot miss the wake-up between testing the
        // flag and going to sleep. Lock is released again before the waits below, because the
        // writer and the reading threads need it to finish.
        std::lock_guard<std::mutex> guard(Lock);
        Stopping = true;
        Changed.notify_all();
    }
    if (Pty)
        Pty->Stop();
    if (TcpServer)
        TcpServer->Stop();
    // The lines are stopped first and the writer joined afterwards, so the clearing below no
    // longer races with a running job.
    if (Writer.joinable())
        Writer.join();
    {
        std::lock_guard<std::mutex> guard(Lock);
        // Jobs still queued are dropped unsent. Clearing the states restarts the frame counts
        // behind the "every n-th frame" faults, and resetting the flag lets the simulator be
        // started again.
        Jobs.clear();
        Lines.clear();
        States.clear();
        Stopping = false;
    }
    Pty.reset();
    TcpServer.reset();
}

void TKyvSimulator::SetFaults(const TKyvSimFaults& faults)
{
    std::lock_guard<std::mutex> guard(Lock);
    Network.Faults = faults;
    // Wakes the writer so that a new unsolicited interval counts from now; otherwise it could
    // sleep on until its old wake time, or without end.
    Changed.notify_all();
}

void TKyvSimulator::SetModemFaults(uint16_t address, const std::optional<TKyvSimFaults>& faults)
{
    std::lock_guard<std::mutex> guard(Lock);
    ModemAt(address).Faults = faults;
    Changed.notify_all();
}

void TKyvSimulator::SetRadioDelay(int milliseconds)
{
    std::lock_guard<std::mutex> guard(Lock);
    // Jobs already queued keep the due time they were given.
    Network.RadioDelayMs = milliseconds;
}

void TKyvSimulator::SetSameFrequencyOnly(bool sameOnly)
{
    std::lock_guard<std::mutex> guard(Lock);
    Network.SameFrequencyOnly = sameOnly;
}

void TKyvSimulator::HoldPtyLine(bool held)
{
    // Pty is changed only under ControlLock, so Lock is not needed here.
    std::lock_guard<std::mutex> control(ControlLock);
    if (Pty)
        Pty->HoldReading(held);
}

void TKyvSimulator::SetUnknownAddressSilent(bool silent)
{
    std::lock_guard<std::mutex> guard(Lock);
    Network.UnknownAddressSilent = silent;
}

std::string TKyvSimulator::GetValueText(uint16_t address, uint16_t id)
{
    std::lock_guard<std::mutex> guard(Lock);
    return ModemAt(address).GetValueText(id);
}

void TKyvSimulator::SetValueText(uint16_t address, uint16_t id, const std::string& text)
{
    std::lock_guard<std::mutex> guard(Lock);
    ModemAt(address).SetValueText(id, text);
}

void TKyvSimulator::AddModem(uint16_t address)
{
    std::lock_guard<std::mutex> guard(Lock);
    Network.AddModem(address);
}

TKyvSimModem& TKyvSimulator::ModemAt(uint16_t address)
{
    // The caller must hold Lock and keep it while using the reference, since AddModem can move the
    // modems.
    TKyvSimModem* modem = Network.FindModem(address);
    if (modem == nullptr)
        throw Exception("No simulated modem has the address " + IntToStr(address));
    return *modem;
}

void TKyvSimulator::EnsureWriter()
{
    // Called with ControlLock held, so two starts cannot both create a writer. After Stop has
    // joined the thread it is no longer joinable, and the next start makes a new one.
    if (!Writer.joinable())
        Writer = std::thread([this] { WriterLoop(); });
}

void TKyvSimulator::AddLine(const std::shared_ptr<TKyvSimLine>& line)
{
    std::lock_guard<std::mutex> guard(Lock);
    Lines.push_back(line);
}

void TKyvSimulator::RemoveLine(const TKyvSimLine* line)
{
    std::lock_guard<std::mutex> guard(Lock);
    std::erase_if(Lines, [line](const std::shared_ptr<TKyvSimLine>& held) { return held.get() == line; });
}

void TKyvSimulator::ServeConnection(TTcpConnection& connection)
{
    std::shared_ptr<TKyvSimTcpLine> line;
    {
        std::lock_guard<std::mutex> guard(Lock);
        // The number is taken under Lock, so connections accepted at the same moment get different
        // ones.
        line = std::make_shared<TKyvSimTcpLine>(NextLineNumber++, connection);
        Lines.push_back(line);
    }
    try {
        for (;;) {
            // An empty result does not by itself end the loop; the connection must also report
            // that it is closed.
            const std::string bytes = connection.ReadAvailable(-1);
            if (!bytes.empty())
                Feed(line, bytes);
            else if (!connection.Connected())
                break;
        }
    } catch (const ETcpError&) {
        // The client went or the simulator stops: either ends this line.
    }
    // Queued jobs may still share the line after it leaves the list, so it is closed here, while
    // the connection it was made with still exists.
    line->Close();
    RemoveLine(line.get());
}

void TKyvSimulator::Feed(const std::shared_ptr<TKyvSimLine>& line, const std::string& bytes)
{
    // The callback refers to the caller's line pointer, which is why it is taken off again before
    // Feed returns. The unique_ptr takes over the packet the reassembler hands out.
    line->Reassembler.OnPacket = [this, &line](TKYVPacket* packet) { HandleFrame(line, std::unique_ptr<TKYVPacket>(packet)); };
    // AddData takes a 16-bit length, so 70000 bytes are fed as 65535 and 4465. A frame cut by this
    // is completed by the next chunk.
    for (size_t offset = 0; offset < bytes.size(); offset += 0xFFFF) {
        const std::string chunk = bytes.substr(offset, 0xFFFF);
        const uint8_t result =
            line->Reassembler.AddData(reinterpret_cast<const uint8_t*>(chunk.data()), static_cast<uint16_t>(chunk.size()));
        // An incomplete frame is normal, since its rest may come with the next read; other results
        // are logged with the whole chunk.
        if (result != prOK && result != prIncomplete)
            FLog.Add(LogEntry(TKyvSimEvent::BadData, line->Number, 0, 0, chunk, BadDataReason(result)));
    }
    line->Reassembler.OnPacket = nullptr;
}

void TKyvSimulator::HandleFrame(const std::shared_ptr<TKyvSimLine>& line, std::unique_ptr<TKYVPacket> request)
{
    // Held through logging and answering, so requests from different lines are handled one at a
    // time. The log's echo also runs under it and must not call back into the simulator's locking
    // methods.
    std::lock_guard<std::mutex> guard(Lock);
    if (Stopping)
        return;
    TKyvSimLogEntry received =
        LogEntry(TKyvSimEvent::Received, line->Number, 0, request->GetReqID(), request->GetData(), request->GetText());
    // Read before Answer queues anything, so a request does not count its own answer as pending.
    received.PendingAnswers = line->PendingAnswers;
    FLog.Add(std::move(received));
    try {
        // Delays count from the logged arrival, so the log never shows an answer early.
        Answer(line, *request, Clock::now());
    } catch (const Exception& e) {
        FLog.Add(LogEntry(TKyvSimEvent::NoAnswer, line->Number, 0, request->GetReqID(), "", e.Message));
    }
}

void TKyvSimulator::Answer(const std::shared_ptr<TKyvSimLine>& line, const TKYVPacket& request, Clock::time_point arrival)
{
    TKyvSimAnswer answer = KyvSimAnswerRequest(Network, request);
    if (answer.Modem == nullptr) {
        FLog.Add(LogEntry(TKyvSimEvent::NoAnswer, line->Number, 0, request.GetReqID(), "", answer.NoAnswerReason));
        return;
    }
    const uint16_t modem = answer.Modem->Address;
    // Every frame prepared for this request uses the same faults.
    const TKyvSimFaults faults = Network.FaultsOf(*answer.Modem);
    // The ACK is a job of its own, due at the arrival, while the answer waits for its delay. Both
    // count as pending, so such a request raises the line's count by two.
    if (answer.AckFirst) {
        auto ack = KyvSimReplyFrame(request, modem, ptACK);
        ack->SetAckKind(1);
        Schedule(arrival, Job {line, modem, true, false, {Prepare(*ack, modem, faults)}});
    }
    Job job {line, modem, true, false, {}};
    // Frames are built and given their faults now, not when they are sent. A job left without
    // frames still runs, which takes its pending count back.
    for (const auto& frame : answer.Frames)
        job.Frames.push_back(Prepare(*frame, modem, faults));
    Schedule(arrival + std::chrono::milliseconds(answer.DelayMs), std::move(job));
}

void TKyvSimulator::Schedule(Clock::time_point due, Job job)
{
    // Counted from queueing, so a request that arrives during the radio delay is seen as
    // overlapping. FinishAnswer takes the count back.
    if (job.IsAnswer)
        ++job.Line->PendingAnswers;
    Jobs.emplace(due, std::move(job));
    Changed.notify_all();
}

TKyvSimulator::OutFrame TKyvSimulator::Prepare(TKYVPacket& frame, uint16_t modem, const TKyvSimFaults& faults)
{
    // The count runs per modem and includes ACKs, answers and unsolicited frames alike, in the
    // order they are prepared.
    const uint64_t count = ++States[modem].FramesSent;
    std::string notes;
    if (Hits(faults.WrongReqIDEvery, count)) {
        // The sum wraps in 16 bits: 0xF000 becomes 0x3000. It is changed before GetData below, so
        // the bytes sent carry the wrong number.
        frame.SetReqID(static_cast<uint16_t>(frame.GetReqID() + kWrongReqIDOffset));
        notes += " [wrong ReqID]";
    }
    OutFrame out;
    out.Bytes = frame.GetData();
    if (Hits(faults.BadChecksumEvery, count)) {
        // Spoiled in the finished bytes, after GetData. Flipping all bits of the last byte always
        // changes it.
        out.Bytes.back() = static_cast<char>(out.Bytes.back() ^ 0xFF);
        notes += " [bad checksum]";
    }
    if (faults.Garbage)
        out.Garbage = KyvSimGarbageBytes;
    if (faults.SplitPieceSize > 0) {
        out.PieceSize = static_cast<size_t>(faults.SplitPieceSize);
        out.GapMs = faults.SplitGapMs;
        notes += " [in pieces of " + IntToStr(faults.SplitPieceSize) + " bytes, " + IntToStr(faults.SplitGapMs) + " ms apart]";
    }
    out.ReqID = frame.GetReqID();
    out.Text = Trim(frame.GetText()) + notes;
    return out;
}

void TKyvSimulator::QueueUnsolicited(Clock::time_point now)
{
    for (TKyvSimModem& modem : Network.Modems) {
        const TKyvSimFaults faults = Network.FaultsOf(modem);
        ModemState& state = States[modem.Address];
        // A silent modem counts as having no interval, so it sends no unsolicited frames either.
        const int interval = faults.Silent ? 0 : faults.UnsolicitedIntervalMs;
        // A changed interval starts afresh: going from 0 to 5000 sends the first frame 5000 ms
        // from now, not at once.
        if (interval != state.UnsolicitedIntervalMs) {
            state.UnsolicitedIntervalMs = interval;
            state.NextUnsolicited = now + std::chrono::milliseconds(interval);
            continue;
        }
        if (interval <= 0 || state.NextUnsolicited > now)
            continue;
        // Counted from now rather than from the missed time, so a writer held up for several
        // intervals sends one frame and not a burst.
        state.NextUnsolicited = now + std::chrono::milliseconds(interval);
        const std::string* alarms = modem.FindValueBytes(KyvSimAlarmStatus);
        for (const auto& line : Lines) {
            auto frame =
                KyvSimValueFrame(KyvSimUnsolicitedReqID, 0, modem.Address, KyvSimAlarmStatus, alarms ? *alarms : std::string());
            // Not marked as an answer, so it leaves PendingAnswers alone and a client's next
            // request does not look early because of it. Each line gets a frame prepared for
            // itself, which also moves the modem's frame count.
            Schedule(now, Job {line, modem.Address, false, false, {Prepare(*frame, modem.Address, faults)}});
        }
    }
}

std::optional<TKyvSimulator::Clock::time_point> TKyvSimulator::NextWake() const
{
    std::optional<Clock::time_point> wake;
    // The jobs are ordered by due time, so the first is the earliest. Without jobs or intervals
    // the result stays empty and the writer sleeps until it is notified.
    if (!Jobs.empty())
        wake = Jobs.begin()->first;
    for (const auto& [address, state] : States) {
        if (state.UnsolicitedIntervalMs > 0 && (!wake || state.NextUnsolicited < *wake))
            wake = state.NextUnsolicited;
    }
    return wake;
}

void TKyvSimulator::WriterLoop()
{
    std::unique_lock<std::mutex> lock(Lock);
    while (!Stopping) {
        const Clock::time_point now = Clock::now();
        QueueUnsolicited(now);
        if (!Jobs.empty() && Jobs.begin()->first <= now) {
            // Moved out and erased before Run, because Run releases the lock while writing and
            // other threads may then change Jobs. Only one job runs per round, so Stopping and the
            // unsolicited frames are looked at between jobs.
            Job job = std::move(Jobs.begin()->second);
            Jobs.erase(Jobs.begin());
            Run(lock, job);
            continue;
        }
        // A notification ends either wait early, and the loop then works out the jobs and the wake
        // time anew.
        if (const auto wake = NextWake())
            Changed.wait_until(lock, *wake);
        else
            Changed.wait(lock);
    }
}

void TKyvSimulator::Run(std::unique_lock<std::mutex>& lock, Job& job)
{
    // Entered and left with the lock held, though it is released during each write and pause. Jobs
    // run one after another, so a long one also holds up the other lines.
    for (size_t i = 0; i < job.Frames.size(); ++i) {
        const OutFrame& frame = job.Frames[i];
        if (!frame.Garbage.empty()) {
            FLog.Add(LogEntry(TKyvSimEvent::Garbage, job.Line->Number, job.Modem, 0, frame.Garbage, ""));
            if (!WriteUnlocked(lock, job, frame.Garbage) || Stopping)
                break;
        }
        // Without a piece size the whole frame is one piece. Ten bytes in pieces of 4 go out from
        // offsets 0, 4 and 8, and the piece at 8 is the last because 8 + 4 reaches past 10.
        const size_t pieceSize = frame.PieceSize > 0 ? frame.PieceSize : frame.Bytes.size();
        for (size_t offset = 0; offset < frame.Bytes.size(); offset += pieceSize) {
            if (offset > 0 && !Pause(lock, frame.GapMs))
                return;
            const bool lastPiece = offset + pieceSize >= frame.Bytes.size();
            if (lastPiece) {
                // Counted as sent before the last byte leaves, so that a client's next request,
                // which may come the moment it has the answer, never looks early.
                if (i + 1 == job.Frames.size())
                    FinishAnswer(job);
                FLog.Add(LogEntry(TKyvSimEvent::Sent, job.Line->Number, job.Modem, frame.ReqID, frame.Bytes, frame.Text));
            }
            if (!WriteUnlocked(lock, job, frame.Bytes.substr(offset, pieceSize)) || Stopping) {
                // The count may already have been taken back before the last piece; the Finished
                // flag makes a second call do nothing.
                FinishAnswer(job);
                return;
            }
        }
    }
    FinishAnswer(job);
}

bool TKyvSimulator::WriteUnlocked(std::unique_lock<std::mutex>& lock, const Job& job, const std::string& bytes)
{
    // The write may block, so the lock is released to let requests be received meanwhile. It is
    // held again on return, and callers must test Stopping anew because it may have changed.
    lock.unlock();
    const bool written = job.Line->Write(bytes);
    lock.lock();
    // A write that fails while the simulator stops is expected and not logged.
    if (!written && !Stopping)
        FLog.Add(LogEntry(TKyvSimEvent::LineError, job.Line->Number, job.Modem, 0, bytes, "the line did not take all of these bytes"));
    return written;
}

void TKyvSimulator::FinishAnswer(Job& job)
{
    if (job.IsAnswer && !job.Finished)
        --job.Line->PendingAnswers;
    job.Finished = true;
}

bool TKyvSimulator::Pause(std::unique_lock<std::mutex>& lock, int milliseconds)
{
    // The wait ends early only for Stopping, so notifications for new jobs do not shorten the gap.
    // True means the whole pause has passed.
    return !Changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return Stopping; });
}
