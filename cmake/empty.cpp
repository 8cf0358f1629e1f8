// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder translation unit for a module that has no sources yet.
