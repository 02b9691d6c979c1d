// The keywords of husky's fidoconfig: the few whose lines the reader takes in
// (fidoconfig.h), and every other one, whose lines say nothing of areas.
#pragma once

#include <string_view>

// The keywords the reader knows, and the keyword a word is (letter case aside); kOther
// for every other keyword of fidoconfig (its lines say nothing of areas), kNone for a word
// that is no keyword. NetArea is NetmailArea, elif is elseif.
enum class FidoconfigKeyword {
    kNone,
    kOther,
    kIf,
    kIfdef,
    kIfndef,
    kElseif,
    kElse,
    kEndif,
    kCommentChar,
    kInclude,
    kSet,
    kAddress,
    kEchoArea,
    kNetmailArea,
    kLocalArea,
    kBadArea,
    kDupeArea,
    kEchoAreaDefaults,
    kAreaGroup,
    kAreaGroupDefaults,
};
FidoconfigKeyword FidoconfigKeywordOf(std::string_view word);
