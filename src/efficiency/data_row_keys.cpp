/*
 * Keeps the text keys of the window parts' data rows, so that a row with an unchanged number
 * reuses its key. A lookup compares the number alone, although the machine name is part of the
 * text; follow therefore has to run before the lookups whenever the machine may have changed.
 */
#include "efficiency/data_row_keys.h"

#include "base/value.h"

namespace qel {

void DataRowKeys::follow(const std::string& machine) {
    if (machine == m_machine) return;
    for (auto* keys : {&m_alarms, &m_rejects})
        for (Shown<double>& k : *keys) k.forget();
    for (Shown<double>& k : m_values) k.forget();
    m_machine = machine;
}

// Rows 1 to 4 give the numbers 13 to 16.
const std::string& DataRowKeys::value(int row) { return key(m_values[row], "QEL_MainPicture.", 12 + row); }
const std::string& DataRowKeys::alarm(int row, double number) { return key(m_alarms[row], "Alarms.", number); }
const std::string& DataRowKeys::reject(int row, double number) { return key(m_rejects[row], "Rejects.", number); }

const std::string& DataRowKeys::key(Shown<double>& shown, std::string_view kind, double number) const {
    return shown.text_of(number, [&] { return std::string(kind) + m_machine + "." + format_plain(number); });
}

}  // namespace qel
