-- The audit trail. Written only by app_private.write_audit, inside the transaction of the procedure
-- whose action it records, with sensitive values already masked.

create table public.audit_logs (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint audit_logs_organization_id_fkey references public.organizations (id) on delete cascade,
    -- The author; null reads as "Sistema". The only key to profiles, so the client's unhinted
    -- profiles (name) embed resolves.
    profile_id uuid constraint audit_logs_profile_id_fkey references public.profiles (id),
    action text not null,
    entity text not null,
    entity_id uuid,
    justification text,
    old_values jsonb constraint audit_logs_old_values_check check (jsonb_typeof(old_values) = 'object'),
    new_values jsonb constraint audit_logs_new_values_check check (jsonb_typeof(new_values) = 'object'),
    created_at timestamptz not null default now()
);

-- The audit page and report filter by period, action, entity and author, newest first.
create index audit_logs_organization_id_created_at_idx on public.audit_logs (organization_id, created_at desc);
create index audit_logs_organization_id_action_created_at_idx
    on public.audit_logs (organization_id, action, created_at desc);
create index audit_logs_organization_id_entity_created_at_idx
    on public.audit_logs (organization_id, entity, created_at desc);
create index audit_logs_organization_id_profile_id_idx on public.audit_logs (organization_id, profile_id);

revoke all on public.audit_logs from anon, authenticated;
grant select on public.audit_logs to authenticated;
grant all on public.audit_logs to service_role;

alter table public.audit_logs enable row level security;

create policy audit_logs_select on public.audit_logs
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id())
           and (select app_private.has_permission('view_audit')));
