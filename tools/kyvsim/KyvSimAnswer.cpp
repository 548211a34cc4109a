/*
 * Works out what a simulated modem sends back for one request packet. KyvSimAnswerRequest picks
 * the modem by the destination address and settles the cases without an answer; a Responder then
 * reads or writes that modem's values and builds the reply frames. Writes change the modem in the
 * network, so later requests see them. Settings for simulated faults can silence a modem, delay
 * it, cut a list short or turn its answer into an error.
 */
#include "KyvSimAnswer.h"

#include "KYVIdentifiers.h"
#include "SysUtils.h"
#include "VarovUzaValue.h"

namespace {

uint16_t RequestedIdentifier(const TKYVPacket& request)
{
    // A SETVAL packet carries its identifier inside the parameter, next to the value; for other
    // types the packet's own parameter identifier is read.
    return request.Type == ptSETVAL ? request.GetParameter()->GetID() : request.GetParameterID();
}

// The value bytes of a text, by the identifier's value type.
std::string TypedValue(uint16_t id, const std::string& text)
{
    TKYVParameter parameter;
    // The identifier comes first, because its value type decides how SetValue turns the text into
    // bytes.
    parameter.SetID(id);
    parameter.SetValue(text);
    return parameter.GetRawValue();
}

// Serves one request for one modem. It keeps references to the request, the modem and the faults,
// so all three must outlive it.
class Responder {
public:
    Responder(const TKYVPacket& request, TKyvSimModem& modem, const TKyvSimFaults& faults)
        : Request(request), Modem(modem), Faults(faults), Id(RequestedIdentifier(request)), Info(TKYVIdentifiers::GetIdInfo(Id))
    {
    }

    std::vector<std::unique_ptr<TKYVPacket>> Serve()
    {
        // Reading all values and asking for their count are handled before the identifier table is
        // consulted, so they work whether or not the table lists them.
        if (Request.Type == ptSETVAL && Id == KyvSimGetAllValues)
            return ReadAll();
        if (Request.Type == ptGETVAL && Id == KyvSimParameterCount)
            return One(Value(Id, TypedValue(Id, IntToStr(static_cast<int64_t>(Modem.ReadAllIdentifiers().size())))));
        // GetIdInfo's record is for another identifier when this one is not in the table.
        if (Info.id != Id)
            return One(Error(KyvErrorUnsupportedId));
        // The link check is a SETVAL too. It has to be caught here, or Write would store the
        // partner's address as a value.
        if (Request.Type == ptSETVAL && Id == KyvSimLinkCheck)
            return LinkCheck();
        return Request.Type == ptGETVAL ? Read() : Write();
    }

    std::unique_ptr<TKYVPacket> Error(uint16_t code) const
    {
        auto frame = KyvSimReplyFrame(Request, Modem.Address, ptERROR);
        frame->SetErrorCode(code);
        return frame;
    }

    static std::vector<std::unique_ptr<TKYVPacket>> One(std::unique_ptr<TKYVPacket> frame)
    {
        std::vector<std::unique_ptr<TKYVPacket>> frames;
        frames.push_back(std::move(frame));
        return frames;
    }

private:
    std::unique_ptr<TKYVPacket> Value(uint16_t id, const std::string& bytes) const
    {
        // The reply has the request's number plus one, cut to 16 bits, so 65535 is followed by 0.
        return KyvSimValueFrame(static_cast<uint16_t>(Request.GetReqID() + 1), Request.GetSAddr(), Modem.Address, id, bytes);
    }

    std::vector<std::unique_ptr<TKYVPacket>> Read() const
    {
        if (!Info.readable)
            return One(Error(KyvErrorAccessDenied));
        const std::string* bytes = Modem.FindValueBytes(Id);
        // A readable identifier for which the modem holds no value is answered with an empty
        // value, not an error.
        return One(Value(Id, bytes ? *bytes : std::string()));
    }

    std::vector<std::unique_ptr<TKYVPacket>> Write() const
    {
        if (!Info.writable)
            return One(Error(KyvErrorAccessDenied));
        TKYVParameter& parameter = *Request.GetParameter();
        if (!parameter.IsValidLength())
            return One(Error(KyvErrorProtocol));
        // A refused write is no error frame: the modem answers with the value it kept, and the
        // sender can tell only by comparing.
        if (Faults.RefuseValueOf == Id) {
            const std::string* kept = Modem.FindValueBytes(Id);
            return One(Value(Id, kept != nullptr ? *kept : std::string()));
        }
        Modem.TakeValue(Id, parameter.GetRawValue());
        // The answer is read back from the modem, so it shows what the modem now holds.
        return One(Value(Id, *Modem.FindValueBytes(Id)));
    }

    // The link to the partner whose address the request carries, measured with the RSSI of the
    // modem's own 1.55 value: a 1.55 record "<rssi> dBm, From <partner>".
    std::vector<std::unique_ptr<TKYVPacket>> LinkCheck() const
    {
        const std::string* own = Modem.FindValueBytes(KyvSimLinkRssi);
        // The own record must be exactly three bytes, address first and RSSI last; otherwise the
        // RSSI is 0.
        const char rssi = own && own->size() == 3 ? (*own)[2] : 0;
        const uint16_t partner = static_cast<uint16_t>(StrToIntDef(Request.GetParameter()->GetValue(), 0));
        std::string record;
        // The address goes high byte first: partner 258 is 0x0102 and gives the bytes 01 02,
        // followed by the RSSI.
        record += static_cast<char>(partner >> 8);
        record += static_cast<char>(partner & 0xFF);
        record += rssi;
        return One(Value(KyvSimLinkRssi, record));
    }

    // The start confirmed with "True", every readable value, and the end of the list; a cut fault
    // stops after its count of values.
    std::vector<std::unique_ptr<TKYVPacket>> ReadAll() const
    {
        std::vector<std::unique_ptr<TKYVPacket>> frames;
        frames.push_back(Value(KyvSimGetAllValues, TypedValue(KyvSimGetAllValues, "True")));
        std::vector<uint16_t> ids = Modem.ReadAllIdentifiers();
        // With ten values a limit of 3 sends three, while a limit of 10 or more cuts nothing. A
        // negative limit turns the cut off.
        const bool cut = Faults.ReadAllCutAfter >= 0 && static_cast<size_t>(Faults.ReadAllCutAfter) < ids.size();
        if (cut)
            ids.resize(static_cast<size_t>(Faults.ReadAllCutAfter));
        for (uint16_t id : ids)
            frames.push_back(Value(id, *Modem.FindValueBytes(id)));
        // A cut list normally just stops; ReadAllCutEnds still closes it with the end of the list.
        if (!cut || Faults.ReadAllCutEnds)
            frames.push_back(Value(KyvSimEndOfList, std::string()));
        return frames;
    }

    const TKYVPacket& Request;
    TKyvSimModem& Modem;
    const TKyvSimFaults& Faults;
    const uint16_t Id;
    const _KyvParameterInfo Info;
};

bool ErrorFaultHits(const TKyvSimFaults& faults, uint16_t id)
{
    // Error code 0 turns this off, and 0xFFFF as identifier stands for every identifier.
    return faults.ErrorCode != 0 && (faults.ErrorIdentifier == 0xFFFF || faults.ErrorIdentifier == id);
}

// The modem a destination address reaches: the attached one for 0 and its own address.
TKyvSimModem* Destination(TKyvSimNetwork& network, uint16_t address)
{
    return address == 0 ? network.Attached() : network.FindModem(address);
}

// Every modem hears a broadcast and takes its value; none answers, so that answers never collide.
void HearBroadcast(TKyvSimNetwork& network, const TKYVPacket& request)
{
    if (request.Type != ptSETVAL)
        return;
    // Who hears is decided on the frequency the frame went out on, before anyone takes it.
    std::vector<TKyvSimModem*> hearers;
    for (TKyvSimModem& modem : network.Modems) {
        if (network.Hears(modem))
            hearers.push_back(&modem);
    }
    // The frames that Serve builds are thrown away; only its effect on the modem's values counts.
    for (TKyvSimModem* modem : hearers)
        Responder(request, *modem, network.FaultsOf(*modem)).Serve();
}

} // namespace

std::unique_ptr<TKYVPacket> KyvSimReplyFrame(const TKYVPacket& request, uint16_t modem, uint8_t type)
{
    auto frame = std::make_unique<TKYVPacket>();
    frame->SetType(type);
    frame->SetReqID(static_cast<uint16_t>(request.GetReqID() + 1));
    frame->SetDAddr(request.GetSAddr());
    frame->SetSAddr(modem);
    return frame;
}

std::unique_ptr<TKYVPacket> KyvSimValueFrame(uint16_t reqId, uint16_t destination, uint16_t modem, uint16_t id,
                                            const std::string& value)
{
    auto frame = std::make_unique<TKYVPacket>();
    frame->SetType(ptVALUE);
    frame->SetParameterID(id);
    frame->GetParameter()->SetRawValue(value);
    frame->SetReqID(reqId);
    frame->SetDAddr(destination);
    frame->SetSAddr(modem);
    return frame;
}

TKyvSimAnswer KyvSimAnswerRequest(TKyvSimNetwork& network, const TKYVPacket& request)
{
    TKyvSimAnswer answer;
    if (request.Type != ptGETVAL && request.Type != ptSETVAL) {
        answer.NoAnswerReason = "not a request";
        return answer;
    }
    if (request.GetDAddr() == KYV_BROADCAST_ADDRESS) {
        HearBroadcast(network, request);
        answer.NoAnswerReason = "a broadcast is never answered";
        return answer;
    }
    TKyvSimModem* modem = Destination(network, request.GetDAddr());
    const bool routed = modem != nullptr;
    if (!routed) {
        if (network.UnknownAddressSilent || network.Attached() == nullptr) {
            answer.NoAnswerReason = "no modem has the address " + IntToStr(request.GetDAddr());
            return answer;
        }
        // For an unknown address the attached modem answers in its own name, with a no-route
        // error.
        modem = network.Attached();
    }
    if (routed && !network.Hears(*modem)) {
        answer.NoAnswerReason = "modem " + IntToStr(modem->Address) + " is tuned to another frequency";
        return answer;
    }
    const TKyvSimFaults& faults = network.FaultsOf(*modem);
    if (faults.Silent) {
        answer.NoAnswerReason = "modem " + IntToStr(modem->Address) + " is silent";
        return answer;
    }
    Responder responder(request, *modem, faults);
    // Serve runs only in the last case, so a request answered with an error leaves the modem's
    // values unchanged.
    if (!routed)
        answer.Frames = Responder::One(responder.Error(KyvErrorNoRoute));
    else if (ErrorFaultHits(faults, RequestedIdentifier(request)))
        answer.Frames = Responder::One(responder.Error(faults.ErrorCode));
    else
        answer.Frames = responder.Serve();
    answer.Modem = modem;
    // Without a route no radio delay is added. With one, a radio delay of 40 ms and a late reply
    // of 100 ms give 140 ms.
    answer.DelayMs = (routed ? network.RadioDelayOf(*modem) : 0) + faults.LateReplyMs;
    answer.AckFirst = faults.AckBeforeValue;
    return answer;
}
