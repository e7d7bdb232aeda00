// The address of the production chart page for the panel's machine and the shown shift,
// built from the chart template that the HMI holds in "tr1<.chartstring>".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/value.h"
#include "shared/procedure.h"

namespace qel {

// The HMI variable that holds the chart template, two characters an element.
inline constexpr std::string_view kChartStringVariable = "tr1<.chartstring>";

// The panel's own values that the address carries.
struct ChartAddressFields {
    std::string_view serial;        // SerienNummer, as the setting writes it
    std::string_view shift_date;    // SchichtDatumText, "DD.MM.YYYY"
    std::string_view shift_number;  // SchichtNummer
    std::string_view language;      // DateiSprache ("LEN")
    int16_t web_width = 0;          // window part 4's WebWidth
    int16_t web_height = 0;         // window part 4's WebHeight
};

// Decodes the chart template and builds the page address; "" when the panel's machine
// (serial, any case) is not among the template's "M<digit>=" entries. Failing steps are
// reported through p (the caller names it "E AdresseFuerProdukctioChart") and the next
// step runs: a chart string that is not an array, or that ends before a zero byte,
// ends the decoding (the text decoded so far is kept); a 21st machine entry is reported
// and not kept.
//
// Each element carries two Windows-1252 characters, low byte first; the text ends at the
// first zero byte or after 125 elements. The template's "MP=", "SHIFTDATE=", "SHIFTNO=",
// "LANGUAGE=", "WIDTH=" and "HEIGHT=" parameters are dropped, others kept in order.
//
// Example: «PAGE?M1=A17;M2=A18;MP=2;SHIFTDATE=x;View=3», serial «a18», date «14.06.2024»,
// shift «2», language «LDE», 600 x 300 gives
// «PAGE?MH=a18;ShiftDate=14.06.2024;ShiftNo=2;Language=LDE;View=3;Width=600;Height=300».
[[nodiscard]] std::string AdresseFuerProdukctioChart(Procedure& p, const Variant& chart_string,
                                                     const ChartAddressFields& fields);

// Reads the view's width and height in pixels (window part 4's WebWidth and WebHeight).
using ChartViewSize = std::function<void(int16_t& width, int16_t& height)>;

// The same, with the view's size read only once the machine is found, as the address's
// last step; the fields' web_width and web_height are not used. A size that cannot be
// read fails that step (reported through p), and the address stays "".
[[nodiscard]] std::string AdresseFuerProdukctioChart(Procedure& p, const Variant& chart_string,
                                                     const ChartAddressFields& fields, const ChartViewSize& view_size);

// The production chart page of the shift shown: whether the HMI has the chart at all,
// the panel's values its address carries, and the address last built.
class ChartPage {
public:
    // The chart's folder exists (ChartOrdnerDa); without it there is no chart window part.
    [[nodiscard]] bool available() const { return m_available; }
    void set_available(bool available) { m_available = available; }
    [[nodiscard]] const std::string& serial() const { return m_serial; }  // SerienNummer
    void set_serial(std::string serial) { m_serial = std::move(serial); }
    [[nodiscard]] const std::string& language() const { return m_language; }  // DateiSprache
    void set_language(std::string language) { m_language = std::move(language); }
    [[nodiscard]] const std::string& shift_date() const { return m_shift_date; }  // SchichtDatumText
    void set_shift_date(std::string date) { m_shift_date = std::move(date); }
    [[nodiscard]] const std::string& shift_number() const { return m_shift_number; }  // SchichtNummer
    void set_shift_number(std::string number) { m_shift_number = std::move(number); }
    [[nodiscard]] const std::string& address() const { return m_address; }  // ChartAdresse
    void set_address(std::string address) { m_address = std::move(address); }
    // A new shift header came (ChartErneuern): the next good data notification builds the address.
    [[nodiscard]] bool renewal_due() const { return m_renewal_due; }
    void set_renewal_due(bool due) { m_renewal_due = due; }

    // The values the address carries; the view's size is read where it is built.
    [[nodiscard]] ChartAddressFields fields() const { return {m_serial, m_shift_date, m_shift_number, m_language}; }

private:
    bool m_available = false;
    bool m_renewal_due = false;
    std::string m_serial;
    std::string m_language;
    std::string m_shift_date;  // "DD.MM.YYYY"
    std::string m_shift_number;
    std::string m_address;
};

}  // namespace qel
