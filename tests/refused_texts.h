// Texts that Parser refuses: the reading tests check that each leaves the
// tree alone, the read oracle that tinyxml2 refuses each as well.
#ifndef KQ_TESTS_REFUSED_TEXTS_H
#define KQ_TESTS_REFUSED_TEXTS_H

#include <string>
#include <vector>

inline std::vector<std::string> RefusedTexts() {
    return {
        "",
        " \t\r\n ",
        // A byte-order mark reads as if it were absent.
        "\xEF\xBB\xBF",
        "\xEF\xBB\xBF \t\r\n\v\f",
        " \n\xEF\xBB\xBF\n",
        std::string("\0<r/>", 5),
        "just text",
        "<r>",
        "<r><c></r>",
        "<r></s>",
        "<r>text</r",
        "<r a></r>",
        "<r a=1/>",
        "<r a\"1\"/>",
        "<r a=\"1/>",
        "<r a=\"1\" a=\"2\"/>",
        "<r><!-- never closed</r>",
        "<!-- never closed",
        "<r><![CDATA[never closed</r>",
        "<?xml version=\"1.0\"",
        "<r><?pi never closed</r>",
        "<r><?pi x?>t</r>",
        "<!-- c --><?pi x?><r/>",
        "<!DOCTYPE r><?pi x?><r/>",
        "<r/><?pi x?>",
        "<!DOCTYPE r",
        "<r/><",
        "<r><</r>",
    };
}

#endif
