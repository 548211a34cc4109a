/*
 * Creates a new filter file holding a document type declaration and an empty root element.
 * CreateNewFilterFile first claims a numbered name by creating an empty file there, then writes
 * the text from NewFilterFileTemplate to that path. A name already taken moves the search to the
 * next number; other errors end it with an exception, and a failed write removes the claimed file.
 */
#include "NewFilterFile.h"

#include "AtomicFile.h"
#include "Exception.h"
#include "SysUtils.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The declaration lines of a new file, in order.
constexpr std::array<const char*, 57> kTemplateLines{
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>",
        "",
        "<!-- TIRAX KYV PACKET FILTER FILE -->",
        "",
        "<!DOCTYPE PacketFilterFile [",
        "",
        "<!ELEMENT PacketFilterFile (Comment, PacketFilterSet*) > ",
        "<!ELEMENT Comment (#PCDATA)>",
        "<!ELEMENT PacketFilterSet (PacketFilter*) > ",
        "<!ATTLIST PacketFilterSet ",
        "\tname CDATA #REQUIRED",
        "\tformat ( byte | asciihex ) #REQUIRED",
        "\tentry ( decimal | hexadecimal | text ) #REQUIRED>",
        "\t",
        "<!ELEMENT PacketFilter (Name, Id, Metadata, Header, Extension?, Line*) >",
        "<!ELEMENT Name (#PCDATA)>",
        "<!ELEMENT Id (#PCDATA)>",
        "<!ELEMENT Metadata (frame_length) >",
        "<!ELEMENT Header (attributes, max_len, send_to, offset, discard, end_char*) >",
        "<!ELEMENT Extension (discard_from_start, reserved*) >",
        "<!ELEMENT Line (position, value*) >",
        "<!ATTLIST Line ",
        "\ttype (start| addr | length ) #REQUIRED",
        "\ttype_num CDATA #REQUIRED>",
        "\t",
        "<!-- Metadata contents -->",
        "<!ELEMENT frame_length (#PCDATA) >",
        "\t",
        "<!-- Header contents -->",
        "\t",
        "<!ELEMENT attributes ( filter_on?, rx?, tx?, fast_rx?, fast_tx?, offset_on?, ",
        "sendto_on?, continue_on?, maxlen_on? ) >",
        "<!ELEMENT filter_on EMPTY >",
        "<!ELEMENT rx EMPTY >",
        "<!ELEMENT tx EMPTY >",
        "<!ELEMENT fast_rx EMPTY >",
        "<!ELEMENT fast_tx EMPTY >",
        "<!ELEMENT offset_on EMPTY >",
        "<!ELEMENT sendto_on EMPTY >",
        "<!ELEMENT continue_on EMPTY >",
        "<!ELEMENT maxlen_on EMPTY >",
        "<!ELEMENT max_len (#PCDATA) >",
        "<!ELEMENT send_to (#PCDATA) >",
        "<!ELEMENT offset (#PCDATA) >",
        "<!ELEMENT discard (#PCDATA) >",
        "<!ELEMENT end_char (#PCDATA) >",
        "",
        "<!-- Extension contents -->",
        "",
        "<!ELEMENT discard_from_start (#PCDATA) >",
        "<!ELEMENT reserved (#PCDATA) >",
        "",
        "<!-- Line contents -->",
        "",
        "<!ELEMENT position (#PCDATA) >",
        "<!ELEMENT value (#PCDATA) >",
        "]>"};

// Takes the name for this process alone: true when the empty file was created here.
bool CreateExclusively(const std::string& path, int& code)
{
    // O_CREAT with O_EXCL makes the test for the name and its creation one step, so two processes
    // cannot both take the same number. A separate existence check would leave a gap between the
    // two.
    const int handle = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle < 0) {
        // errno is copied at once, since later library calls may change it before the caller
        // builds its message.
        code = errno;
        return false;
    }
    // The empty file stays behind and holds the name until the text is written.
    close(handle);
    return true;
}

} // namespace

std::string NewFilterFileTemplate()
{
    std::string text;
    for (const char* line : kTemplateLines)
        text += std::string(line) + "\r\n";
    return text + "<PacketFilterFile>\n</PacketFilterFile>";
}

std::string CreateNewFilterFile(const std::string& folder)
{
    // The loop has no upper limit and ends by return or exception: with files 1 and 3 present it
    // gives 2, and the next call gives 4.
    for (int number = 1;; ++number) {
        const std::string path = folder + "NewFilterFile" + IntToStr(number) + ".xml";
        int code = 0;
        if (!CreateExclusively(path, code)) {
            // A taken name is the one error worth another try; a missing folder would fail for
            // every number.
            if (code == EEXIST)
                continue;
            throw Exception("Cannot create the file " + path + ": " + std::strerror(code));
        }
        std::string error;
        if (!WriteFileAtomically(path, NewFilterFileTemplate(), &error)) {
            // Without this the empty file would stay and use up its number.
            unlink(path.c_str());
            throw Exception("Cannot create the file " + path + ": " + error);
        }
        return path;
    }
}
