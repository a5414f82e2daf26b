-- The bucket of every picture of the application. Public for reading: product images and photos
-- are shown through public addresses, without credentials. Writes go through row-level security
-- on storage.objects, scoped to organizations: a member writes under its organization's folder
-- (the first path segment is the organization id) and under the shared "products/" folder, and
-- never touches another organization's folder.

insert into storage.buckets (id, name, public, file_size_limit, allowed_mime_types)
values ('photos', 'photos', true, 5242880,
        array['image/jpeg', 'image/png', 'image/webp', 'image/heic'])
on conflict (id) do nothing;

-- current_org_id() is null for a caller without a usable membership (no profile, blocked, or a
-- suspended organization); every rule checks that explicitly, because `top in (null, 'products')`
-- would still let such a caller into "products/". The sub-selects run once per statement.

-- Signing an address and an authenticated download read through this policy; public addresses
-- do not (the server reads public buckets itself). Upserts read the existing row through it too.
create policy photos_select on storage.objects
    for select to authenticated
    using (bucket_id = 'photos'
           and (select app_private.current_org_id()) is not null
           and split_part(name, '/', 1) in ((select app_private.current_org_id())::text, 'products'));

create policy photos_insert on storage.objects
    for insert to authenticated
    with check (bucket_id = 'photos'
                and owner = (select auth.uid())
                and (select app_private.current_org_id()) is not null
                and split_part(name, '/', 1) in ((select app_private.current_org_id())::text, 'products'));

-- Within its folder an organization's pictures belong to the organization, not to whoever sent
-- them: any member may replace or remove a customer's photo another member uploaded. Product
-- images under "products/" carry no organization, so there only their uploader may.
create policy photos_update on storage.objects
    for update to authenticated
    using (bucket_id = 'photos'
           and (split_part(name, '/', 1) = (select app_private.current_org_id())::text
                or (split_part(name, '/', 1) = 'products'
                    and owner = (select auth.uid())
                    and (select app_private.current_org_id()) is not null)))
    with check (bucket_id = 'photos'
                and owner = (select auth.uid())
                and (select app_private.current_org_id()) is not null
                and split_part(name, '/', 1) in ((select app_private.current_org_id())::text, 'products'));

create policy photos_delete on storage.objects
    for delete to authenticated
    using (bucket_id = 'photos'
           and (split_part(name, '/', 1) = (select app_private.current_org_id())::text
                or (split_part(name, '/', 1) = 'products'
                    and owner = (select auth.uid())
                    and (select app_private.current_org_id()) is not null)));
