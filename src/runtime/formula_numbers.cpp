#include "runtime/formula_numbers.h"

#include <algorithm>

#include "efficiency/info_panel.h"
#include "efficiency/main_picture_effi.h"
#include "runtime/panel_runtime.h"

namespace qel {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// The figure row of a letter of the formulas (0 for none).
int row_of(char letter) {
    switch (letter) {
        case 'Z': return 11;
        case 'Y': return 12;
        case 'X': return 13;
        case 'W': return 14;
        case 'V': return 15;
        case 'L': return 43;
        default: return letter >= 'A' && letter <= 'I' ? 21 + (letter - 'A') : 0;
    }
}

bool is_time(int row) { return row >= 21 && row <= 29; }

// What a letter stands for in row's formula: the figure as the computation takes it.
std::string operand(const FigureTable& figures, FigureMode mode, int row, int of,
                    const std::function<std::string(int)>& shown) {
    if (of == 43) return shown(43);  // a rate, as the screen shows it
    const DatenZeile& k = figures[of];
    if (is_time(of)) {
        // Sums of times read as the screen's clock; rates and shares need seconds.
        if (!mode.percent && is_time(row)) return format_hms(k.Zeit / kSecondsPerDay);
        return std::to_string(k.Zeit);
    }
    // A percentage is taken of whole numbers (Z as its base); numbers mode shows counts rounded.
    if (!mode.percent) return format_fixed(k.Zahl, 0);
    return std::to_string(of == 11 ? figures.z_base() : to_int32(k.Zahl));
}

// The screen shows 0 for a share whose base is not there.
bool divides_by_zero(const FigureTable& f, FigureMode mode, int row) {
    auto seconds = [&](std::initializer_list<int> rows) {
        double sum = 0;
        for (int r : rows) sum += f[r].Zeit;
        return sum;
    };
    if (row == 41) return f[43].Zahl * seconds({22, 25}) == 0;
    if (row == 42) return f[43].Zahl * seconds({22, 25, 26, 27}) == 0;
    if (!mode.percent || row == 11 || row == 43) return false;
    if (is_time(row)) return f.shift_time() < 1;
    if ((row == 13 || row == 14) && mode.of_y) return to_int32(f[12].Zahl) < 1;
    return f.z_base() < 1;
}

}  // namespace

std::string formula_with_numbers(const FigureTable& figures, FigureMode mode, int row,
                                 const std::function<std::string(int)>& shown) {
    const std::string result = shown(row);
    const std::string letters = formula_text(row, mode);
    const bool number_shown = std::any_of(result.begin(), result.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (letters.empty() || !number_shown) return result;
    try {
        if (divides_by_zero(figures, mode, row)) return result;
        const size_t equals = letters.find(" = ");
        if (equals == std::string::npos) return letters + " = " + result;  // the figure itself
        std::string put_in;
        bool any = false;
        for (size_t i = equals + 3; i < letters.size(); ++i) {
            const char c = letters[i];
            const bool alone = (letters[i - 1] == ' ') && (i + 1 == letters.size() || letters[i + 1] == ' ');
            const int of = alone ? row_of(c) : 0;
            if (of == 0) {
                put_in += c;
                continue;
            }
            put_in += operand(figures, mode, row, of, shown);
            any = true;
        }
        if (!any) return letters;
        return letters.substr(0, equals) + " = " + put_in + " = " + result;
    } catch (const RuntimeError&) {
        return result;  // a figure beyond the whole numbers the computation takes
    }
}

FormulaPanel formula_panel(PanelRuntime& panel, bool texts) {
    FormulaPanel info;
    const MainPictureEffi* effi = panel.efficiency_picture();
    if (!effi) return info;
    const Module& m = panel.module();
    const FigureMode mode{m.ProzentModus != 0, (m.MainPictureStatus & 2) != 0};
    auto shown = [&](int i) {
        try {
            return to_text(effi->Wert(i).caption());
        } catch (const RuntimeError&) { return std::string(); }
    };
    info.surface = &effi->InfoHinterPic();
    info.heading = &effi->InfoText(10);
    info.look = &effi->InfoTaste(40);
    for (int i : kFigureRows)
        info.rows.push_back(
            {i, &effi->InfoText(i), texts ? formula_with_numbers(effi->figures(), mode, i, shown) : ""});
    return info;
}

Json formulas_json(PanelRuntime& panel) {
    const FormulaPanel info = formula_panel(panel);
    if (!info.surface) return Json::null();
    Json texts = Json::object();
    for (const FormulaRow& r : info.rows) texts.add(std::to_string(r.row), Json::str(r.text));
    Json j = Json::object();
    j.add("on", Json::boolean(panel.formula_numbers()));
    j.add("rows", std::move(texts));
    return j;
}

}  // namespace qel
