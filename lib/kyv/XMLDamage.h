#pragma once
// The first sign of damage that reading a line-XML text met: an end line that closes no element
// or another element than the one open, the end of the text with elements still open, or a line
// inside an element that cannot be read. The tree is read on all the same (any end line closes
// the innermost element, the end of the text closes the rest, an unreadable line is passed over),
// so it may hold only part of what was written. A reader of the tree may add damage of the
// meaning (TXMLFile::NoteDamage).
#include <cstdint>
#include <string>
#include <string_view>

struct TXMLDamage {
    // Line of the text (counted from 1, as an editor shows it); 0 when the text was whole.
    uint32_t Line = 0;
    // What is wrong there, in a few words ("the end line </A> does not match <B> of line 3").
    std::string Text;

    // The texts are made here, out of the reader's way: it runs over every line of large files.
    static TXMLDamage EndNotMatching(uint32_t line, std::string_view endLine, const std::string& openName,
                                     uint32_t openLine);
    static TXMLDamage EndOfNoElement(uint32_t line, std::string_view endLine);
    static TXMLDamage EndOfText(uint32_t line, const std::string& openName, uint32_t openLine);
    // A line inside an element that is no tag, end line or value line (cut, or bytes before its
    // "<"), and a value line whose end names another element: its value would be lost.
    static TXMLDamage NoLineOfTheFormat(uint32_t line, std::string_view text);
    static TXMLDamage ValueEndNotMatching(uint32_t line, std::string_view text);
};
