/*
 * Builds the definition of the BUILD_FILE code tables, at schema version 3, as a list of TableDef
 * entries made with the server::col short-hands. Each entry gives the table's name, its columns,
 * the columns of its primary key and its secondary indexes, each index with a name, its columns
 * and a false flag. The tables are code lists that other stores refer to by code, such as the
 * doctor codes whose names the results join from tbCoDoctor.
 */
#include "server/Schema.h"
#include "server/schema/Columns.h"

namespace server::schemas {

using namespace server::col;

// The hospital's code tables.
platform::DatabaseDef buildFile()
{
    // Version 3: companies by account, as the company searches resolve them.
    platform::DatabaseDef db{QStringLiteral("BUILD_FILE"), 3, {}, {}};

    // Keyed by CompanyID, with one index on the company's name and one on AccountNum, so the
    // company searches can find a company by either.
    db.tables << platform::TableDef{QStringLiteral("tbCoCompany"),
                                    {text("CompanyID", 10), text("Company", 100), text("AccountNum", 20),
                                     text("Status", 1), text("Class", 1)},
                                    {QStringLiteral("CompanyID")},
                                    {{QStringLiteral("ixCoCompanyName"), {QStringLiteral("Company")}, false},
                                     {QStringLiteral("ixCoCompanyAccount"), {QStringLiteral("AccountNum")}, false}}};
    // The index runs LastName, FirstName, MiddleName, the order of the "Last, First Middle" names
    // the results show for a doctor code.
    db.tables << platform::TableDef{QStringLiteral("tbCoDoctor"),
                                    {text("DoctorID", 10), text("LastName", 35), text("FirstName", 35),
                                     text("MiddleName", 35), text("Status", 1)},
                                    {QStringLiteral("DoctorID")},
                                    {{QStringLiteral("ixCoDoctorName"),
                                      {QStringLiteral("LastName"), QStringLiteral("FirstName"), QStringLiteral("MiddleName")},
                                      false}}};
    // Nationality, religion, vessel, office and service are plain code-and-name lists, keyed by
    // their code with no other index.
    db.tables << platform::TableDef{QStringLiteral("tbCoNationality"),
                                    {text("NationalityID", 10), text("Nationality", 50)},
                                    {QStringLiteral("NationalityID")},
                                    {}};
    db.tables << platform::TableDef{QStringLiteral("tbCoReligion"),
                                    {text("ReligionID", 10), text("Religion", 50)},
                                    {QStringLiteral("ReligionID")},
                                    {}};
    // Keyed by ZipCode and indexed by Town, so a town can be looked up without its zip code.
    db.tables << platform::TableDef{QStringLiteral("tbCoAddress"),
                                    {text("ZipCode", 10), text("Town", 50), text("Province", 50)},
                                    {QStringLiteral("ZipCode")},
                                    {{QStringLiteral("ixCoAddressTown"), {QStringLiteral("Town")}, false}}};
    // Like the lists above, only the code is indexed.
    db.tables << platform::TableDef{QStringLiteral("tbCoVessel"),
                                    {text("VesselCode", 10), text("VesselName", 100)},
                                    {QStringLiteral("VesselCode")},
                                    {}};
    db.tables << platform::TableDef{QStringLiteral("tbCoOffice"),
                                    {text("OfficeCode", 10), text("Office", 100)},
                                    {QStringLiteral("OfficeCode")},
                                    {}};
    // Keyed by ServiceID alone.
    db.tables << platform::TableDef{QStringLiteral("tbCoService"),
                                    {text("ServiceID", 10), text("Service", 100)},
                                    {QStringLiteral("ServiceID")},
                                    {}};
    // Revenue centres ("XR" X-ray, "LB" laboratory, ...) and the exam items of each.
    db.tables << platform::TableDef{QStringLiteral("tbCoRevenueCode"),
                                    {text("RevenueID", 4), text("Revenue", 50)},
                                    {QStringLiteral("RevenueID")},
                                    {}};
    // RevenueID has the same width (4) as tbCoRevenueCode's key, and the index on it lists the
    // items of one revenue centre.
    db.tables << platform::TableDef{QStringLiteral("tbCoExamItem"),
                                    {text("ItemID", 10), text("RevenueID", 4), text("Description", 100),
                                     money("Rate"), text("Status", 1)},
                                    {QStringLiteral("ItemID")},
                                    {{QStringLiteral("ixCoExamItemRevenue"), {QStringLiteral("RevenueID")}, false}}};
    // Sections of a revenue centre (the laboratory's haematology, chemistry, ...).
    db.tables << platform::TableDef{QStringLiteral("tbCoSection"),
                                    {text("SectionID", 10), text("RevenueID", 4), text("Section", 50)},
                                    {QStringLiteral("SectionID"), QStringLiteral("RevenueID")},
                                    {}};
    // Examination packages a client company pays for: Sex "M" or "F" for a
    // package of one sex, "B" for both; TotalAmount is the price the package
    // is sold at, kept as its own figure (not the sum of its lines). Package
    // "67" is the open package, whose lines the clerk composes.
    db.tables << platform::TableDef{QStringLiteral("tbCoPackage"),
                                    {text("PackageID", 20), text("Description", 100), text("Sex", 1),
                                     money("TotalAmount"), text("Status", 1)},
                                    {QStringLiteral("PackageID")},
                                    {}};
    // Keyed by PackageID and LineNo together, so each package numbers its own lines and a line
    // number may repeat in other packages; its RevenueID and ItemID take the widths of the code
    // tables they name.
    db.tables << platform::TableDef{QStringLiteral("tbCoPackageDetail"),
                                    {text("PackageID", 20), integer("LineNo"), text("RevenueID", 4), text("ItemID", 10),
                                     money("Amount")},
                                    {QStringLiteral("PackageID"), QStringLiteral("LineNo")},
                                    {}};
    // The definition is returned with no migrations added here.
    return db;
}

}  // namespace server::schemas
