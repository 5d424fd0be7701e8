#pragma once

// How the cancellation window's searches by a last name read their list.
namespace server {

// Registrations of a typed last name up to this many are read by name and
// sorted by date. More: the registrations are walked newest first on an
// index that holds the name, until the list is full, so a name of at least
// this many reads at most about the list's length times all registrations
// over this many index entries and no row it does not list.
constexpr int kPerPackageNameThreshold = 5000;

// The same for the charge lines of the per-exam list, through their keys
// (each line with the last names its admission is registered under).
constexpr int kPerExamNameThreshold = 7500;

}  // namespace server
