-- The bucket of every picture of the application. Public for reading: product images and photos
-- are shown through public addresses, without credentials. Writes go through row-level security
-- on storage.objects: a signed-in user stores new objects as their owner and may replace or
-- remove only what they stored.

insert into storage.buckets (id, name, public, file_size_limit, allowed_mime_types)
values ('photos', 'photos', true, 5242880,
        array['image/jpeg', 'image/png', 'image/webp', 'image/heic'])
on conflict (id) do nothing;

-- Signing an address and an authenticated download read through this policy; public addresses
-- do not (the server reads public buckets itself).
create policy photos_select on storage.objects
    for select to authenticated
    using (bucket_id = 'photos');

create policy photos_insert on storage.objects
    for insert to authenticated
    with check (bucket_id = 'photos' and owner = (select auth.uid()));

create policy photos_update on storage.objects
    for update to authenticated
    using (bucket_id = 'photos' and owner = (select auth.uid()))
    with check (bucket_id = 'photos' and owner = (select auth.uid()));

create policy photos_delete on storage.objects
    for delete to authenticated
    using (bucket_id = 'photos' and owner = (select auth.uid()));
