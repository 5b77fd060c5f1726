#pragma once

namespace zav::registers {

// How the company list opens.
enum class CompanyListMode {
    Browse,      // from the menu: "Sair" leaves as always
    MustChoose,  // at the start, no company chosen yet: "Sair" stays disabled until the list
                 // is activated again (a company form opened from it closes)
};

}  // namespace zav::registers
