// The text keys of the window parts' data rows ("Alarms.<machine>.<number>"): each is
// built again only when its number or the machine name changes.
#pragma once

#include <string>
#include <string_view>

#include "base/indexed.h"
#include "panel/shown.h"

namespace qel {

class DataRowKeys {
public:
    // The machine the keys name; a new one forgets every key built with the old.
    void follow(const std::string& machine);
    // Row 1..4 of the four sheet values: "QEL_MainPicture.<machine>.<12 + row>".
    [[nodiscard]] const std::string& value(int row);
    // List row 1..10 showing the alarm or reject of that number.
    [[nodiscard]] const std::string& alarm(int row, double number);
    [[nodiscard]] const std::string& reject(int row, double number);

private:
    [[nodiscard]] const std::string& key(Shown<double>& shown, std::string_view kind, double number) const;

    std::string m_machine;
    Indexed<Shown<double>, 1, 10> m_alarms{}, m_rejects{};
    Indexed<Shown<double>, 1, 4> m_values{};
};

}  // namespace qel
