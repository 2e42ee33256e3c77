// The end of a word processor's document made from a report. Its HTML
// import must end a document with a paragraph and adds an empty one after
// a report that ends with a table; where the table ends at the foot of a
// page, that paragraph alone makes one more page, which holds nothing but
// the foot line. That paragraph is made hidden and tiny in the written
// ODT or DOCX file, so that it takes no room.
#pragma once

#include <functional>
#include <string>

namespace merulin::report {

// The archive with the member `member` replaced by what `edit` makes of
// its content (stored or deflated); the member is written deflated, every
// other member as it was. "" when the archive cannot be read, holds no
// such member or is of a kind not handled (ZIP64, encrypted); the archive
// unchanged when `edit` changes nothing.
std::string ReplaceZipMember(const std::string& archive, const std::string& member,
                             const std::function<std::string(const std::string&)>& edit);

// The content of an ODT's content.xml or a DOCX's word/document.xml with
// an empty last paragraph right after a table made hidden and tiny; else
// as it was.
std::string HideEmptyParagraphAfterLastTable(const std::string& xml, bool docx);

// The ODT or DOCX document (extension "odt" or "docx") with such a
// paragraph hidden; else, and where the file cannot be read as such, as it
// was.
std::string WithoutEmptyLastPage(const std::string& document, const std::string& extension);

}  // namespace merulin::report
