// The page of a section whose screen is not written yet: one quiet line the search never indexes.
export default function PagePending() {
  return (
    <p className="settings-pending" data-поиск-нет="">
      Этот раздел скоро появится.
    </p>
  );
}
